// Running an Asio io_context in a test until what the test waits for has happened.
#pragma once

#include <chrono>
#include <functional>

#include <boost/asio/io_context.hpp>

namespace korvelin::testing {

/// Runs io until condition holds, in steps of 10 ms; false when five seconds pass first.
inline bool runUntil(boost::asio::io_context& io, const std::function<bool()>& condition,
                     std::chrono::seconds patience = std::chrono::seconds(5)) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    io.run_for(std::chrono::milliseconds(10));
    io.restart();
  }
  return true;
}

}  // namespace korvelin::testing
