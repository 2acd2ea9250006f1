#include "journal/journal_name.hpp"

#include <string_view>

namespace korvelin::journal {
namespace {

constexpr std::string_view kPrefix = "korvelin-journal-";
constexpr std::string_view kSuffix = ".txt";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

}  // namespace

std::optional<std::tuple<std::string, int>> journalNameOrder(const std::string& name) {
  if (name.size() < kPrefix.size() + kStampLength + kSuffix.size() ||
      name.compare(0, kPrefix.size(), kPrefix) != 0 ||
      name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    return std::nullopt;
  }
  const std::string stamp = name.substr(kPrefix.size(), kStampLength);
  std::string rest = name.substr(kPrefix.size() + kStampLength);
  rest.resize(rest.size() - kSuffix.size());
  int number = 1;
  if (!rest.empty()) {
    if (rest[0] != '-' || rest.size() < 2 || rest.size() > 6) return std::nullopt;
    number = 0;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
      number = number * 10 + (rest[i] - '0');
    }
  }
  return std::make_tuple(stamp, number);
}

std::string journalNameDate(const std::string& name) {
  const auto order = journalNameOrder(name);
  if (!order) return {};
  const std::string& stamp = std::get<0>(*order);
  if (stamp.find_first_not_of("0123456789-") != std::string::npos) return {};
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2);
}

}  // namespace korvelin::journal
