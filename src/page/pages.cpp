/*
 * Fills the page template by copying it to a string and swapping each recognised slot for the
 * matching text of PageParts. Texts go in unescaped, so callers must hand over finished HTML; the
 * live page is the same template filled with the defaults.
 */
#include "page/pages.hpp"

#include <utility>
#include <vector>

namespace korvelin::page {

std::string writePage(const PageParts& parts) {
  // Pointers into parts avoid copying the large texts; they hold because parts outlives this call.
  const std::vector<std::pair<std::string_view, const std::string*>> slots = {
      {"PAGE_TITLE", &parts.pageTitle}, {"BODY_CLASS", &parts.bodyClass},
      {"SESSION_KIND", &parts.sessionKind}, {"TITLE", &parts.title},
      {"STATE", &parts.state},          {"STATE_TEXT", &parts.stateText},
      {"ELAPSED", &parts.elapsed},      {"SESSION", &parts.session},
      {"FLAG", &parts.flag},            {"FLAG_TEXT", &parts.flagText},
      {"TOGO", &parts.togo},            {"META", &parts.meta},
      {"ROWS", &parts.rows},            {"CLASSIFIED", &parts.classified},
      {"CLASSES", &parts.classes},      {"CLASSES_HIDDEN", &parts.classesHidden},
      {"RACE_CONTROL", &parts.raceControl}, {"RACE_CONTROL_HIDDEN", &parts.raceControlHidden},
      {"BREACHES", &parts.breaches},    {"BREACHES_HIDDEN", &parts.breachesHidden},
      {"GRID_HEAD", &parts.gridHead},   {"GRID_BODY", &parts.gridBody},
      {"STINTS", &parts.stints},        {"STINTS_HIDDEN", &parts.stintsHidden},
      {"PITS", &parts.pits},            {"DATA", &parts.data}};
  constexpr std::string_view kLead = "@KORVELIN_";
  const std::string_view page = pageTemplate();
  std::string out;
  out.reserve(page.size() + parts.rows.size() + parts.gridBody.size() + parts.data.size());
  // One pass over the template: a text put in (a name, a title) that reads as a slot stays as
  // it is.
  std::size_t at = 0;
  while (true) {
    const std::size_t lead = page.find(kLead, at);
    if (lead == std::string_view::npos) break;
    const std::size_t nameAt = lead + kLead.size();
    const std::size_t end = page.find('@', nameAt);
    // The whole name up to the closing @ is compared, so CLASSES cannot match CLASSES_HIDDEN.
    const std::string_view name = page.substr(nameAt, end - nameAt);
    const std::string* value = nullptr;
    for (const auto& slot : slots) {
      if (slot.first == name) value = slot.second;
    }
    out.append(page.substr(at, lead - at));
    if (value != nullptr) {
      out += *value;
      at = end + 1;
    } else {
      // An unknown name stays in the page as written. Resuming right after the lead, not after the
      // closing @, lets that @ open the next slot: in "@KORVELIN_X@KORVELIN_ROWS@", ROWS is still
      // filled.
      out.append(kLead);
      at = nameAt;
    }
  }
  out.append(page.substr(at));
  return out;
}

// Empty braces keep the member defaults, such as "waiting" and "null" data.
std::string livePage() { return writePage({}); }

}  // namespace korvelin::page
