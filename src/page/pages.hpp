// The standings page: one self-contained HTML file (its styles, its script and its charts
// inside it) that the live server serves and the results sheet is written from.
#pragma once

#include <string>
#include <string_view>

namespace korvelin::page {

/// The page with its data slot, @KORVELIN_DATA@, where the results sheet puts its document.
std::string_view pageTemplate();

/// The live page: it follows /events and shows every message.
std::string livePage();

/// The results sheet: the page with the standings document json inside it, shown as it is,
/// with each car's laps, both charts and a print style sheet.
std::string resultsPage(const std::string& json);

}  // namespace korvelin::page
