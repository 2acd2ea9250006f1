// Text put into HTML: what a sheet writes into its own markup, a team's name or a reason
// included, is shown as text and never read as markup.
#pragma once

#include <string>
#include <string_view>

namespace korvelin::page {

/// text with &, <, > and " written as their character references, for an element's text or
/// an attribute's value in double quotes.
std::string htmlText(std::string_view text);

}  // namespace korvelin::page
