// Inside the page library: the standings document as Boost.JSON holds it, for the document's
// text and for the changes from one document to the next.
#pragma once

#include <cstddef>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "page/standings_json.hpp"

namespace korvelin::page {

/// The document that standingsJson writes, as an object in the order of its fields; without
/// each car's lists unless lists.
boost::json::object standingsDocument(const standings::Standings& standings,
                                      const DocumentInfo& info, bool lists);

/// A car's lists: one element a lap, and one a stint.
enum class CarList { kLaps, kFlags, kPositions, kStints };
inline constexpr CarList kCarLists[] = {CarList::kLaps, CarList::kFlags, CarList::kPositions,
                                        CarList::kStints};

/// The list's name in the document.
constexpr const char* carListName(CarList list) {
  switch (list) {
    case CarList::kLaps: return "laps_list";
    case CarList::kFlags: return "lap_flags";
    case CarList::kPositions: return "positions";
    case CarList::kStints: return "stints";
  }
  return "";
}

/// The list of car as the document holds it, from element from on.
boost::json::array carList(const standings::CarStanding& car, CarList list, std::size_t from);

/// value on one line, every number through numberText, with '<', '>' and '&' escaped.
std::string documentText(const boost::json::value& value);

}  // namespace korvelin::page
