// The machine's own speech behind the Voice interface: espeak-ng (or another program taking
// its options) started for each phrase on POSIX, SAPI speaking asynchronously on Windows.
// speak/posix/ and speak/windows/ implement it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>

#include "speak/voice.hpp"

namespace korvelin::speak {

/// What the operator chose of the voice.
struct VoiceOptions {
  std::string voice;  ///< The voice's name, or a part of it; empty: the system's default.
  int rate = 0;       ///< Words a minute, 80 to 500; 0: the voice's own.
  /// The speech program, found on the PATH, taking [-v VOICE] [-s WORDS] PHRASE; POSIX only.
  std::string program = "espeak-ng";
};

/// The voice, whose end of each phrase calls ended on io. Null, with *error, when the system
/// has no speech to give: no speech program, or no voice installed.
std::unique_ptr<Voice> openSystemVoice(boost::asio::io_context& io, const VoiceOptions& options,
                                       std::function<void()> ended, std::string* error);

}  // namespace korvelin::speak
