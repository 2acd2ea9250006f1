// Race control's decisions told to the operator: the timer looks at the decisions file beside
// its journal at each of its waits, and row 2 gives each new decision as a notice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/status_line.hpp"
#include "decisions/decisions.hpp"
#include "system/files.hpp"

namespace korvelin::shell {

/// The notice of a decision in code page 437: "Race control: car 5 +10 (Unsafe release)".
std::string decisionNotice(const decisions::Decision& decision);

/// Follows the decisions file of the timer's journal.
class DecisionsNotice {
 public:
  explicit DecisionsNotice(system::FileSystem& files) : files_(files) {}

  /// Looks at the decisions file beside journalPath (a stat, and a read only when it was
  /// written since the last look) and queues on line a notice for each decision made since.
  /// The decisions already there when a journal is first looked at are not told again.
  void update(const std::string& journalPath, console::StatusLine& line);

  /// The decisions of the journal last looked at.
  const decisions::Decisions& decisions() const { return decisions_; }

 private:
  system::FileSystem& files_;
  std::string journal_;
  std::optional<std::int64_t> written_;
  decisions::Decisions decisions_;
};

}  // namespace korvelin::shell
