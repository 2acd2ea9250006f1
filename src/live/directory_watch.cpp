/*
 * Cuts a path down to its folder and keeps one live watch per folder spelling.
 */
#include "live/directory_watch.hpp"

#include <algorithm>

namespace korvelin::live {

std::string folderOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return {};
  // A slash at index 0 stays, so "/a.log" gives "/" rather than the "" of a bare name.
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

bool FolderWatches::watch(boost::asio::io_context& io, const std::string& folder,
                          const std::function<void()>& changed, std::string* error) {
  // Folders compare as plain text, so "logs" and "./logs" get separate watches; a repeat drops its
  // own changed.
  if (std::find(folders_.begin(), folders_.end(), folder) != folders_.end()) return true;
  std::unique_ptr<DirectoryWatch> watch = watchDirectory(io, folder, changed, error);
  if (!watch) return false;
  watches_.push_back(std::move(watch));
  folders_.push_back(folder);
  return true;
}

}  // namespace korvelin::live
