/*
 * Turns race control's decisions into one-row notices and follows the decisions file beside a
 * journal. Each update compares the journal's path and the file's write time with those of the
 * last look, and reads on only when one of them differs. Path, time and decisions are then stored
 * together as the base of the next comparison.
 */
#include "shell/decisions_notice.hpp"

#include <utility>

#include "charset/cp437.hpp"
#include "journal/decisions_file.hpp"

namespace korvelin::shell {

std::string decisionNotice(const decisions::Decision& d) {
  std::string text = "Race control: ";
  switch (d.kind) {
    case decisions::Kind::kWithdrawal:
      text += "decision " + std::to_string(d.withdraws) + " withdrawn";
      break;
    case decisions::Kind::kDriver:
      text += "car " + std::to_string(d.car) + " stint " + std::to_string(d.stint) + ": " + d.text;
      break;
    default:
      text += "car " + std::to_string(d.car) + " " + decisions::penaltyWord(d) +
              (d.text.empty() ? std::string() : " (" + d.text + ")");
      break;
  }
  // Row 2 holds 80 characters of the screen's code page.
  return charset::utf8ToCp437(text, 80);
}

void DecisionsNotice::update(const std::string& journalPath, console::StatusLine& line) {
  if (journalPath.empty()) return;
  const std::optional<std::int64_t> written =
      files_.lastWriteTime(decisions::decisionsPath(journalPath));
  const bool sameJournal = journalPath == journal_;
  if (sameJournal && written == written_) return;
  decisions::Decisions read;
  std::string error;
  // A file that does not read (being mended by hand) is looked at again once it changes.
  if (written && !journal::readDecisionsFile(files_, journalPath, &read, &error)) return;
  if (sameJournal) {
    // Decisions are told by position: with one known and three read, indexes 1 and 2 are new. A
    // withdrawal is an entry of its own, so it is told too.
    for (std::size_t i = decisions_.all().size(); i < read.all().size(); ++i) {
      line.addNotice(decisionNotice(read.all()[i]));
    }
  }
  journal_ = journalPath;
  written_ = written;
  decisions_ = std::move(read);
}

}  // namespace korvelin::shell
