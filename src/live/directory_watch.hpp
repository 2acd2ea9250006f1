// A wake-up when a directory's files may have changed: inotify on Linux, a short poll on
// Windows. It only says "look again"; what changed is for the caller to find out.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>

namespace korvelin::live {

class DirectoryWatch {
 public:
  virtual ~DirectoryWatch() = default;
};

/// Watches directory on io, calling changed after files were created, written or renamed
/// there. Null, and *error set, when the directory cannot be watched.
std::unique_ptr<DirectoryWatch> watchDirectory(boost::asio::io_context& io,
                                               const std::string& directory,
                                               std::function<void()> changed, std::string* error);

/// The folder of a journal's path, as watchDirectory takes it: "" for a bare file name, "/"
/// for a file at the root; either slash separates.
std::string folderOf(std::string_view path);

/// The folders watched for the journals followed, each watched once however often it is named.
class FolderWatches {
 public:
  /// Watches folder on io with changed, unless it is watched already. False, and *error set,
  /// when it cannot be watched; it may be named again later.
  bool watch(boost::asio::io_context& io, const std::string& folder,
             const std::function<void()>& changed, std::string* error);

 private:
  std::vector<std::string> folders_;
  std::vector<std::unique_ptr<DirectoryWatch>> watches_;
};

}  // namespace korvelin::live
