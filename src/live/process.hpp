// What korvelin-live needs of its own process on each platform.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

namespace korvelin::live {

/// Sets the process up for many connections: a write to a closed connection is an error,
/// not a signal, and the open-file limit is as high as the system lets it be.
void prepareProcess();

class ParentWatch {
 public:
  virtual ~ParentWatch() = default;
};

/// Calls ended on io when process pid ends: korvelin-live started by the timer ends with it,
/// however the timer ends. Null, and *error set, when the process cannot be watched.
std::unique_ptr<ParentWatch> watchParent(boost::asio::io_context& io, long pid,
                                         std::function<void()> ended, std::string* error);

}  // namespace korvelin::live
