// The standings as JSON: the document /standings.json serves, each message of the live
// page's event stream, and the data of the results sheet. docs/STANDINGS-JSON.md describes it.
#pragma once

#include <string>
#include <string_view>

#include "standings/standings.hpp"

namespace korvelin::page {

/// The document's name and version.
inline constexpr std::string_view kJsonFormat = "korvelin-standings";
inline constexpr int kJsonVersion = 2;

/// What the document says beside the standings.
struct DocumentInfo {
  std::string journal;  ///< The journal's file name; empty when there is none yet.
  std::string date;     ///< The run's date, YYYY-MM-DD, from the journal's name; may be empty.
  float clock = 0;      ///< The clock value (time of day) the document was made at.
  std::string title;    ///< The event, class or heat (--title); empty for none.
  bool marks = true;    ///< Whether each car's suspect-lap marks (lap_flags) are given.
};

/// The document, on one line (an event stream's data line cannot hold a line end), with
/// '<', '>' and '&' escaped so that it can stand inside an HTML script element as it is.
std::string standingsJson(const standings::Standings& standings, const DocumentInfo& info);

/// value as a JSON number: the shortest decimal that reads back as the same double, without
/// an exponent; "null" for a value that is not finite, which JSON has no number for.
std::string numberText(double value);

/// text as a JSON string, quotes included, with '<', '>' and '&' escaped.
std::string jsonString(std::string_view text);

}  // namespace korvelin::page
