// The system's speech as the speaking programs use it: one phrase at a time, handed over
// without waiting, its end told when it comes. The platform's folder implements it.
#pragma once

#include <string>

namespace korvelin::speak {

class Voice {
 public:
  /// Stops the phrase being said, if any.
  virtual ~Voice() = default;
  /// Starts saying phrase (UTF-8) and returns at once; false, with *error, when it cannot.
  /// Its end is told through the callback the voice was opened with.
  virtual bool say(const std::string& phrase, std::string* error) = 0;
  /// Whether a phrase is still being said; never waits.
  virtual bool speaking() = 0;
};

}  // namespace korvelin::speak
