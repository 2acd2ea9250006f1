#include <utility>

#include <boost/json.hpp>

#include "page/standings_document.hpp"
#include "page/standings_json.hpp"

namespace korvelin::page {
namespace {

namespace json = boost::json;

// A list as what follows the part that stayed: {"from": k, "add": [...]}, the list cut to its
// first k elements and the rest put after them. Laps are added at the end, and taken back or
// split only there, so the change is the few newest whatever the list's length.
json::value listChange(const json::array& before, const json::array& after) {
  std::size_t same = 0;
  while (same < before.size() && same < after.size() && before[same] == after[same]) ++same;
  json::object change;
  change["from"] = same;
  change["add"] = json::array(after.begin() + static_cast<std::ptrdiff_t>(same), after.end());
  return change;
}

// The car's fields that differ from before, each whole but its lists; the car's number always.
json::object carChange(const json::object* before, const json::object& after) {
  json::object change;
  for (const auto& member : after) {
    const json::value* old = before ? before->if_contains(member.key()) : nullptr;
    if (member.key() == "car") {
      change[member.key()] = member.value();
    } else if (old && *old == member.value()) {
      continue;
    } else if (old && old->is_array() && member.value().is_array()) {
      change[member.key()] = listChange(old->get_array(), member.value().get_array());
    } else {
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
  json::object document;
};

DocumentChanges::DocumentChanges() : last_(std::make_unique<Last>()) {}
DocumentChanges::~DocumentChanges() = default;

std::string DocumentChanges::next(const standings::Standings& standings, const DocumentInfo& info) {
  json::object document = standingsDocument(standings, info);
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
  bool reordered = was.size() != now.size();
  for (std::size_t i = 0; i < now.size(); ++i) {
    const json::value number = carNumber(now[i]);
    order.push_back(number);
    if (!reordered && carNumber(was[i]) != number) reordered = true;
    const json::object* old = nullptr;
    for (const json::value& car : was) {
      if (carNumber(car) == number) old = &car.get_object();
    }
    json::object one = carChange(old, now[i].get_object());
    if (one.size() > 1) cars.push_back(std::move(one));
  }
  if (!cars.empty()) change["cars"] = std::move(cars);
  if (reordered) change["order"] = std::move(order);
  last_->document = std::move(document);
  return documentText(change);
}

}  // namespace korvelin::page
