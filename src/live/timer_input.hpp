// The lines korvelin writes to the standard input of the korvelin-live it started: which
// journal to follow and what the coming session is. The timer never opens a socket; this is
// its one way to speak to the server.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/io_context.hpp>

namespace korvelin::live {

/// The word of the line that names the journal to follow: "journal PATH".
inline constexpr std::string_view kFollowWord = "journal";
/// The word of the line that gives the coming session: "ready" and a journal's set-up fields.
inline constexpr std::string_view kComingWord = "ready";

/// The reading of the timer's lines, for as long as it lives.
class TimerInput {
 public:
  virtual ~TimerInput() = default;
};

/// Calls line on io with each line read from standard input, its line end taken off; a last
/// line without its end, and anything after the input has ended, is never given. Null, and
/// *error set, when standard input cannot be read.
std::unique_ptr<TimerInput> readTimerInput(boost::asio::io_context& io,
                                           std::function<void(const std::string&)> line,
                                           std::string* error);

/// Adds bytes to pending and calls line with every whole line pending now holds, in order,
/// without its LF or CR LF; the unfinished rest stays in pending.
void takeLines(std::string& pending, std::string_view bytes,
               const std::function<void(const std::string&)>& line);

}  // namespace korvelin::live
