/*
 * Chooses the text for row 2 and puts it on the screen. draw asks text, which, while no prefix
 * notice is set, also drops notices whose time is up and starts the time of the next.
 * secondsToNextEnd changes nothing, so it reports an end only once text has shown a notice.
 */
#include "console/status_line.hpp"

#include "system/time_of_day.hpp"

namespace korvelin::console {
namespace {

// Seconds from since to now on the clock of the day, which starts again at midnight.
float secondsSince(float since, float now) {
  const float seconds = now - since;
  // From 86390 to 4.5 the difference is -86385.5; a day more makes it 14.5.
  return seconds < 0 ? seconds + static_cast<float>(system::kSecondsPerDay) : seconds;
}

std::string fitted(std::string_view text) {
  return std::string(text.substr(0, static_cast<std::size_t>(Screen::kColumns)));
}

}  // namespace

std::string stateAndLive(std::string_view state, std::string_view live) {
  if (live.empty()) return fitted(state);
  if (state.empty()) return fitted(live);
  const std::size_t width = Screen::kColumns;
  std::string row = fitted(state);
  // A state of 46 characters leaves 80 - 46 - 2 = 32 for the line; from 78 on there is no room.
  if (row.size() + StatusLine::kGap >= width) return row;
  const std::size_t room = width - row.size() - StatusLine::kGap;
  if (live.size() > room) live = live.substr(0, room);
  row.append(width - row.size() - live.size(), ' ');
  row += live;
  return row;
}

void StatusLine::addNotice(std::string text) {
  if (text.empty()) return;
  notices_.push_back({std::move(text), std::nullopt});
}

std::string StatusLine::text(float now) {
  if (!prefix_.empty()) return fitted(prefix_);
  // A notice not yet shown has no start, so the loop stops there and it keeps its full time.
  while (!notices_.empty() && notices_.front().shownSince &&
         secondsSince(*notices_.front().shownSince, now) >= kNoticeSeconds) {
    notices_.pop_front();
  }
  if (!notices_.empty()) {
    Notice& notice = notices_.front();
    if (!notice.shownSince) notice.shownSince = now;
    return fitted(notice.text);
  }
  return stateAndLive(stateShown_ ? std::string_view(state_) : std::string_view(), live_);
}

std::optional<double> StatusLine::secondsToNextEnd(float now) const {
  if (!prefix_.empty() || notices_.empty() || !notices_.front().shownSince) return std::nullopt;
  const float left = kNoticeSeconds - secondsSince(*notices_.front().shownSince, now);
  return left > 0 ? left : 0.0;
}

void StatusLine::draw(Screen& screen, float now) {
  const std::string row = screen.rowText(kRow);
  // The screen drew the row anew (a new screen, a scroll): that is what lies under the line.
  if (!shown_.empty() && row != shown_) {
    under_ = row;
    shown_.clear();
  }
  std::string wanted = text(now);
  if (wanted.empty()) {
    if (!shown_.empty()) screen.putText(kRow, 1, under_);
    shown_.clear();
    return;
  }
  wanted.resize(static_cast<std::size_t>(Screen::kColumns), ' ');
  // Kept from before the first text: when one notice follows another, row holds the earlier
  // notice, not the screen's own text.
  if (shown_.empty()) under_ = row;
  if (row != wanted) screen.putText(kRow, 1, wanted);
  shown_ = wanted;
}

}  // namespace korvelin::console
