// The standings as JSON: the document /standings.json serves, each message of the live
// page's event stream, and the data of the results sheet. docs/STANDINGS-JSON.md describes it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "standings/standings.hpp"

namespace korvelin::page {

/// The document's name and version.
inline constexpr std::string_view kJsonFormat = "korvelin-standings";
inline constexpr int kJsonVersion = 2;

/// The club's day the run is one of, for the page's heading.
struct DayInfo {
  std::string meeting;  ///< The day's name; may be empty.
  std::string on;       ///< The run of the day on track; empty between runs.
  std::string next;     ///< The run after it; empty after the last.
};

/// What the document says beside the standings.
struct DocumentInfo {
  std::string journal;  ///< The journal's file name; empty when there is none yet.
  std::string date;     ///< The run's date, YYYY-MM-DD, from the journal's name; may be empty.
  float clock = 0;      ///< The clock value (time of day) the document was made at.
  std::string title;    ///< The event, class or heat (--title); empty for none.
  bool marks = true;    ///< Whether each car's suspect-lap marks (lap_flags) are given.
  std::optional<DayInfo> day{};  ///< The day's programme's runs, when the server has one.
};

/// The session kind's word in the document: "practice", "time" or "laps".
std::string_view kindWord(run::SessionKind kind);

/// The flag's word in the document: "none", "green", "white", "chequered" or "ended".
std::string_view flagWord(standings::Flag flag);

/// The document, on one line (an event stream's data line cannot hold a line end), with
/// '<', '>' and '&' escaped so that it can stand inside an HTML script element as it is.
std::string standingsJson(const standings::Standings& standings, const DocumentInfo& info);

/// The name of a change's format: an event-stream message after a viewer's first.
inline constexpr std::string_view kChangeFormat = "korvelin-standings-change";

/// The documents of a run one after another, each told as what changed from the one before:
/// the run's fields that changed, each car's fields that changed (of its lists only what
/// follows the part that stayed), and the cars' order when it changed. docs/STANDINGS-JSON.md
/// describes it.
class DocumentChanges {
 public:
  DocumentChanges();
  ~DocumentChanges();
  DocumentChanges(const DocumentChanges&) = delete;
  DocumentChanges& operator=(const DocumentChanges&) = delete;

  /// The change from the document last given to the one of standings at info, on one line and
  /// escaped as standingsJson's; from nothing, the first time.
  std::string next(const standings::Standings& standings, const DocumentInfo& info);

 private:
  struct Last;
  std::unique_ptr<Last> last_;
};

/// value as a JSON number: the shortest decimal that reads back as the same double, without
/// an exponent; "null" for a value that is not finite, which JSON has no number for.
std::string numberText(double value);

/// text as a JSON string, quotes included, with '<', '>' and '&' escaped.
std::string jsonString(std::string_view text);

}  // namespace korvelin::page
