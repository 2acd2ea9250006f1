// The tests' own reading of the event stream's changes, as docs/STANDINGS-JSON.md states it:
// a change applied to the document held gives the next document.
#pragma once

#include <string>
#include <string_view>

#include <boost/json.hpp>

namespace korvelin::support {

/// message (a whole document or a change) applied to held; a change needs a held document.
inline boost::json::value applyMessage(const boost::json::value& held, std::string_view message) {
  namespace json = boost::json;
  const json::value parsed = json::parse(message);
  const json::object& change = parsed.as_object();
  if (change.at("format").as_string() != "korvelin-standings-change") return parsed;
  json::object next = held.as_object();
  for (const auto& member : change) {
    if (member.key() != "format" && member.key() != "version" && member.key() != "cars" &&
        member.key() != "order") {
      next[member.key()] = member.value();
    }
  }
  json::array cars = next["cars"].as_array();
  auto find = [&](const json::value& number) -> json::object* {
    for (json::value& car : cars) {
      if (car.as_object().at("car") == number) return &car.as_object();
    }
    return nullptr;
  };
  if (const json::value* changed = change.if_contains("cars")) {
    for (const json::value& one : changed->as_array()) {
      json::object* car = find(one.as_object().at("car"));
      if (car == nullptr) {
        cars.push_back(json::object());
        car = &cars.back().as_object();
      }
      for (const auto& field : one.as_object()) {
        json::value* old = car->if_contains(field.key());
        if (old && old->is_array() && field.value().is_object()) {
          json::array list = old->as_array();
          list.resize(static_cast<std::size_t>(field.value().as_object().at("from").to_number<std::int64_t>()));
          for (const json::value& added : field.value().as_object().at("add").as_array()) list.push_back(added);
          *old = std::move(list);
        } else {
          (*car)[field.key()] = field.value();
        }
      }
    }
  }
  if (const json::value* order = change.if_contains("order")) {
    json::array ordered;
    for (const json::value& number : order->as_array()) ordered.push_back(*find(number));
    cars = std::move(ordered);
  }
  next["cars"] = std::move(cars);
  return next;
}

}  // namespace korvelin::support
