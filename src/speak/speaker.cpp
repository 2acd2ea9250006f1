/*
 * Carries a run's news to the voice: look turns the run into events and queues them, and
 * speakNext, reached from both look and voiceEnded, takes the next phrase only while the voice is
 * silent. The readers of two command-line values stand beside it.
 */
#include "speak/speaker.hpp"

#include <cstdlib>

namespace korvelin::speak {

std::optional<int> readRate(std::string_view text, std::string* error) {
  const std::string digits(text);
  char* end = nullptr;
  const long rate = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || *end != '\0' || rate < 80 || rate > 500) {
    *error = "--rate takes 80 to 500 words a minute";
    return std::nullopt;
  }
  return static_cast<int>(rate);
}

std::optional<double> readMaxWait(std::string_view text, std::string* error) {
  const std::string digits(text);
  char* end = nullptr;
  const double seconds = std::strtod(digits.c_str(), &end);
  // Written as !(seconds > 0) so that "nan", which strtod accepts, is refused as well.
  if (digits.empty() || *end != '\0' || !(seconds > 0) || seconds > 60) {
    *error = "--max-wait takes seconds above 0, at most 60";
    return std::nullopt;
  }
  return seconds;
}

Speaker::Speaker(Voice& voice, Choice choice, double maxWait, std::function<void(const std::string&)> failed)
    : voice_(voice), choice_(choice), announcer_(choice.positionsEvery), queue_(maxWait), words_(english()), failed_(std::move(failed)) {}

void Speaker::look(const run::RunModel& run, double now) {
  setUp_ = run.setUp();
  // Kinds not chosen are pushed too, unspoken: a withdrawal must still take out its waiting press.
  for (const Event& event : announcer_.next(run)) queue_.push(event, now, choice_.speaks(event.kind));
  speakNext(now);
}

void Speaker::voiceEnded(double now) { speakNext(now); }

void Speaker::speakNext(double now) {
  if (voice_.speaking()) return;
  const auto said = queue_.take(now);
  if (!said) return;
  std::string error;
  if (voice_.say(say(words_, setUp_, *said), &error)) return;
  // Compared with the last reason only, so a voice failing the same way phrase after phrase is
  // reported once.
  if (error != failure_ && failed_) failed_(error);
  failure_ = error;
}

}  // namespace korvelin::speak
