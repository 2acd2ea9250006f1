// The checks the fuzzers make on one input, shared by the libFuzzer drivers and the test that
// replays the committed corpus: each returns what went wrong, or an empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin::fuzz {

/// Feeds the key decoder a script of byte chunks and pauses (the layout is in targets.cpp)
/// and checks its keys: each one a PC key, none without a byte, the same keys however the
/// bytes are split, and never more bytes held back than a key's longest sequence; the same
/// bytes inside a terminal string give no key at all.
std::string checkKeyDecoder(std::string_view input);

/// Reads the input as a line of text and of number input and checks the items against the
/// rules of line input: a text item never starts with a separator nor holds an unquoted comma,
/// a number item is the nearest single-precision value of a plain decimal number or nothing.
std::string checkLineItems(std::string_view input);

/// Reads the input's first eight bytes as a lap number and seconds: the report must count
/// the lap as its lap line, read back, says.
std::string checkLapSeconds(std::string_view input);

/// Reads the input as a run journal and checks what came of it: an error names its line, and
/// a journal read has one lap-ending press per lap, a report, a CSV row per lap, and stays readable
/// with a torn line after it.
std::string checkJournalReader(std::string_view input);

/// Reads the input as the length of a race and checks what came of it: a race within its
/// limits whose shortest text reads back as the same race, or nothing for a text with
/// anything but digits and unit letters.
std::string checkRaceLength(std::string_view input);

/// Plays the input as a script of operations on one run (the layout is in targets.cpp), with
/// the program's journal following it, and checks that the journal reads back as the same run
/// and that the run's standings document and results sheet parse as JSON and agree with its
/// classification.
std::string checkRunOperations(std::string_view input);

/// Reads the input as an event file and checks what came of it: a refusal has its message;
/// a file read has entries with teams, rules within a day, and goes through the journal and
/// back as the same event.
std::string checkEventFile(std::string_view input);

/// Reads the input as a decisions file and checks what came of it: a refusal names its line;
/// decisions read are numbered in order, read back the same once written again, and classify
/// a race with every car in it once, a disqualified one behind every other.
std::string checkDecisions(std::string_view input);

/// One fuzz target: the name of its corpus folder and its check.
struct Target {
  const char* name;
  std::string (*check)(std::string_view input);
};

/// The targets, in the order of their corpus folders.
const std::vector<Target>& targets();

/// The body of a libFuzzer entry point: runs the check and aborts with its message, so that
/// libFuzzer keeps the input that broke it.
inline int runTarget(std::string (*check)(std::string_view), const std::uint8_t* data,
                     std::size_t size) {
  const std::string problem = check(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "check failed: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}

}  // namespace korvelin::fuzz
