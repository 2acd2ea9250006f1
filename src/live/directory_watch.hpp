// A wake-up when a directory's files may have changed: inotify on Linux, a short poll on
// Windows. It only says "look again"; what changed is for the caller to find out.
#pragma once

#include <functional>
#include <memory>
#include <string>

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

}  // namespace korvelin::live
