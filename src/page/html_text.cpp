/*
 * Copies the text byte by byte in one pass, so the ampersand of a reference just written is not
 * escaped a second time.
 */
#include "page/html_text.hpp"

namespace korvelin::page {

std::string htmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

}  // namespace korvelin::page
