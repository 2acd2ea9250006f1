// Row 2 of every screen and its one writer: the notices by priority, each with its own
// lifetime, over the race's state and the live page's address.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace korvelin::console {

/// What row 2 shows. Highest first: the notice of a prefix key waiting for its car key (for
/// as long as it waits); then the notices of the journal and of the live page's server, one
/// at a time in the order they came, each for kNoticeSeconds from when it reaches the row;
/// then the race's state from column 1, on the screens that show it, and the live page's
/// line, at the row's end beside the state or from column 1 without one. With nothing to
/// show it leaves the row to the screen, and when what it showed ends it puts back what the
/// screen had there.
class StatusLine {
 public:
  /// The row it owns.
  static constexpr int kRow = 2;
  /// How long a journal or live notice stays on the row.
  static constexpr float kNoticeSeconds = 15;
  /// The fewest blanks between the race's state and the live page's line.
  static constexpr std::size_t kGap = 2;

  /// The notice of a waiting prefix key (Delete, Insert, Home, or Delete and Home); empty
  /// when none waits.
  void setPrefixNotice(std::string_view text) { prefix_ = text; }
  /// Queues a notice of the journal or the live page's server; its time starts when it is
  /// first shown.
  void addNotice(std::string text);
  /// The race's state as it stands; empty when there is none to show.
  void setState(std::string text) { state_ = std::move(text); }
  /// Whether the screen now drawn is one that shows the race's state (the timing screen).
  void showState(bool shown) { stateShown_ = shown; }
  bool stateShown() const { return stateShown_; }
  /// The live page's line; empty without a page.
  void setLive(std::string text) { live_ = std::move(text); }

  /// The row's text at clock value now, at most Screen::kColumns characters; empty when the
  /// row is the screen's. Ends the notices whose time is up.
  std::string text(float now);
  /// Seconds from now until the notice shown ends; none while no notice is timed.
  std::optional<double> secondsToNextEnd(float now) const;

  /// Brings row 2 of screen up to date with text(now), without moving the cursor; a row the
  /// screen has drawn anew since is taken as the screen's own.
  void draw(Screen& screen, float now);

 private:
  struct Notice {
    std::string text;
    std::optional<float> shownSince;
  };

  std::string prefix_;
  std::deque<Notice> notices_;
  std::string state_;
  bool stateShown_ = false;
  std::string live_;
  std::string shown_;  // the 80 characters this line last put on the row; empty: the screen's
  std::string under_;  // what the screen had on the row before that
};

/// The race's state and the live page's line as one row: the state from column 1 and the
/// line ending at the row's end, at least kGap blanks apart; the line is cut where the two
/// do not fit (its end holds the feed's address, the least needed).
std::string stateAndLive(std::string_view state, std::string_view live);

}  // namespace korvelin::console
