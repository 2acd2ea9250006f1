/*
 * Cuts bytes that arrive in arbitrary pieces into lines: "rea" then "dy\r\n" leaves "rea" pending
 * after the first call and gives "ready" in the second.
 */
#include "live/timer_input.hpp"

namespace korvelin::live {

void takeLines(std::string& pending, std::string_view bytes,
               const std::function<void(const std::string&)>& line) {
  pending.append(bytes);
  std::size_t begin = 0;
  for (std::size_t end = pending.find('\n'); end != std::string::npos;
       end = pending.find('\n', begin)) {
    std::string text = pending.substr(begin, end - begin);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    begin = end + 1;
    line(text);
  }
  pending.erase(0, begin);
}

}  // namespace korvelin::live
