#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include <boost/json.hpp>

#include "page/standings_document.hpp"
#include "page/standings_json.hpp"

namespace korvelin::page {
namespace {

namespace json = boost::json;

// A car's lists as they were sent, to tell what follows the part that stayed without making
// the lists' JSON again: at hour 24 each holds two thousand laps.
struct SentLists {
  std::vector<run::Hundredths> laps;
  std::vector<run::LapFlag> flags;
  std::vector<int> positions;
  std::vector<standings::Stint> stints;
};

SentLists listsOf(const standings::CarStanding& car) {
  SentLists lists;
  lists.laps.reserve(car.lapTimes.size());
  for (const standings::Seconds& lap : car.lapTimes) lists.laps.push_back(lap.hundredths);
  lists.flags = car.lapFlags;
  lists.positions = car.lapPositions;
  lists.stints = car.stints.stints;
  return lists;
}

template <typename T>
std::size_t samePrefix(const std::vector<T>& before, const std::vector<T>& after) {
  std::size_t same = 0;
  while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
  return same;
}

// A list as what follows the part that stayed: {"from": k, "add": [...]}, the list cut to its
// first k elements and the rest put after them. Laps are added at the end, and taken back or
// split only there, so the change is the few newest whatever the list's length. Nothing when
// the list is as it was.
template <typename T>
void putList(json::object& change, const standings::CarStanding& car, CarList list,
             const std::vector<T>& before, const std::vector<T>& after) {
  const std::size_t same = samePrefix(before, after);
  if (same == before.size() && same == after.size()) return;
  json::object part;
  part["from"] = same;
  part["add"] = carList(car, list, same);
  change[carListName(list)] = std::move(part);
}

// The car's fields that differ from before, each whole but its lists; the car's number always.
json::object carChange(const json::object* before, const json::object& after) {
  json::object change;
  for (const auto& member : after) {
    const json::value* old = before ? before->if_contains(member.key()) : nullptr;
    if (member.key() == "car" || !old || *old != member.value()) {
      change[member.key()] = member.value();
    }
  }
  return change;
}

json::value carNumber(const json::value& car) {
  const json::value* number = car.is_object() ? car.get_object().if_contains("car") : nullptr;
  return number ? *number : json::value(nullptr);
}

}  // namespace

struct DocumentChanges::Last {
  json::object document;  // without the cars' lists, which are in lists
  std::map<int, SentLists> lists;
};

DocumentChanges::DocumentChanges() : last_(std::make_unique<Last>()) {}
DocumentChanges::~DocumentChanges() = default;

std::string DocumentChanges::next(const standings::Standings& standings, const DocumentInfo& info) {
  json::object document = standingsDocument(standings, info, false);
  const json::object& before = last_->document;
  json::object change;
  change["format"] = kChangeFormat;
  change["version"] = kJsonVersion;
  for (const auto& member : document) {
    if (member.key() == "format" || member.key() == "version" || member.key() == "cars") continue;
    const json::value* old = before.if_contains(member.key());
    if (!old || *old != member.value()) change[member.key()] = member.value();
  }
  // Each car against itself before, by its number, wherever the order has put it.
  static const json::array kNone;
  const json::value* oldCars = before.if_contains("cars");
  const json::array& was = oldCars && oldCars->is_array() ? oldCars->get_array() : kNone;
  const json::array& now = document["cars"].get_array();
  json::array cars;
  json::array order;
  std::map<int, SentLists> lists;
  bool reordered = was.size() != now.size();
  for (std::size_t i = 0; i < now.size(); ++i) {
    const json::value number = carNumber(now[i]);
    order.push_back(number);
    if (!reordered && carNumber(was[i]) != number) reordered = true;
    const json::object* old = nullptr;
    for (const json::value& car : was) {
      if (carNumber(car) == number) old = &car.get_object();
    }
    const standings::CarStanding& standing = standings.cars[i];
    json::object one = carChange(old, now[i].get_object());
    SentLists sent = listsOf(standing);
    const auto previous = last_->lists.find(standing.car);
    if (old == nullptr || previous == last_->lists.end()) {
      // A car new to the viewers comes with every field.
      for (const CarList list : kCarLists) one[carListName(list)] = carList(standing, list, 0);
    } else {
      putList(one, standing, CarList::kLaps, previous->second.laps, sent.laps);
      putList(one, standing, CarList::kFlags, previous->second.flags, sent.flags);
      putList(one, standing, CarList::kPositions, previous->second.positions, sent.positions);
      // A stint changes only at its end (a lap more, its entry, its stop's time): the change
      // is the last one or two whatever the race's length.
      putList(one, standing, CarList::kStints, previous->second.stints, sent.stints);
    }
    lists[standing.car] = std::move(sent);
    if (one.size() > 1) cars.push_back(std::move(one));
  }
  if (!cars.empty()) change["cars"] = std::move(cars);
  if (reordered) change["order"] = std::move(order);
  last_->document = std::move(document);
  last_->lists = std::move(lists);
  return documentText(change);
}

}  // namespace korvelin::page
