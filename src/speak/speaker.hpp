// The run said aloud: each look at the run finds its events, the queue keeps them fresh, and
// the voice says one phrase at a time, the next taken only once the last has ended, so that
// it is the freshest then. Pure over the Voice interface, the same in every speaking program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run/run.hpp"
#include "speak/events.hpp"
#include "speak/phrases.hpp"
#include "speak/speech_queue.hpp"
#include "speak/voice.hpp"

namespace korvelin::speak {

/// The words a minute of --rate, 80 to 500; none, with *error, for anything else.
std::optional<int> readRate(std::string_view text, std::string* error);
/// The seconds of --max-wait, above 0 and at most 60; none, with *error, for anything else.
std::optional<double> readMaxWait(std::string_view text, std::string* error);

class Speaker {
 public:
  /// Says the events of choice through voice, dropping those that waited longer than maxWait
  /// seconds; failed hears why a phrase could not be said, once for each new reason.
  Speaker(Voice& voice, Choice choice, double maxWait, std::function<void(const std::string&)> failed);

  /// Takes the run as it stands at now (seconds on a steady clock): its news goes in the
  /// queue, and is said at once when the voice is silent.
  void look(const run::RunModel& run, double now);
  /// The voice has ended its phrase at now: the next, if one waits, is said.
  void voiceEnded(double now);

 private:
  void speakNext(double now);

  Voice& voice_;
  Choice choice_;
  Announcer announcer_;
  SpeechQueue queue_;
  const Phrases& words_;
  run::SetUp setUp_;  // the names, as the last look found them
  std::function<void(const std::string&)> failed_;
  std::string failure_;  // the last reason told
};

}  // namespace korvelin::speak
