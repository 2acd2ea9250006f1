#include "page/pages.hpp"

namespace korvelin::page {
namespace {

constexpr std::string_view kDataSlot = "@KORVELIN_DATA@";

std::string withData(std::string_view data) {
  std::string page(pageTemplate());
  page.replace(page.find(kDataSlot), kDataSlot.size(), data);
  return page;
}

}  // namespace

std::string livePage() { return withData("null"); }

std::string resultsPage(const std::string& json) { return withData(json); }

}  // namespace korvelin::page
