// The day's sheet over a day timed and journaled as the timer does it.
#include "meeting/day_sheet.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/club_day.hpp"

namespace korvelin::meeting {
namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The part of the sheet that is one class's page.
std::string sectionOf(const std::string& sheet, const std::string& raceClass) {
  const auto start = sheet.find("<section class=\"class-sheet\" data-class=\"" + raceClass + "\"");
  if (start == std::string::npos) return {};
  return sheet.substr(start, sheet.find("</section>", start) - start);
}

TEST(MeetingDaySheet, EachClassHasItsPageWithItsRunsItsGridAndItsPoints) {
  korvelin::testing::JournalledDay journals;
  const Programme programme = korvelin::testing::clubDayProgramme(12);
  // Up to the Seniors' third heat: the Juniors' third heat is in, and the Seniors' is next.
  korvelin::testing::timeClubDay(journals, programme, 9);
  const Day day = readDay(journals.files, "day", programme);
  ASSERT_EQ(day.results.size(), 9u);
  std::string sheet = daySheet(programme, day);

  EXPECT_EQ(count(sheet, "<section class=\"class-sheet\""), 2u);
  EXPECT_EQ(sheet.find("<script"), std::string::npos);
  const std::string juniors = sectionOf(sheet, "Junior");
  const std::string seniors = sectionOf(sheet, "Senior");
  // Five runs of eight Juniors, four of eight Seniors, each car once in each of its runs.
  EXPECT_EQ(count(juniors, "<div class=\"run\""), 5u);
  EXPECT_EQ(count(seniors, "<div class=\"run\""), 4u);
  EXPECT_EQ(count(juniors, "<td class=\"name\">1 Amy</td>"), 5u + 1u);  // and its points row
  EXPECT_EQ(count(seniors, "1 Amy"), 0u);
  // The next run is the Seniors' third heat: its grid is on their page alone.
  EXPECT_NE(seniors.find("<h2>Grid of Senior heat 3 (heat, 10 laps)</h2>"), std::string::npos);
  EXPECT_EQ(count(seniors, "<li>"), 8u);
  EXPECT_EQ(juniors.find("<h2>Grid of"), std::string::npos);
  EXPECT_NE(juniors.find("<h2>Points after Junior heat 3</h2>"), std::string::npos);
  EXPECT_NE(seniors.find("<h2>Points after Senior heat 2</h2>"), std::string::npos);
  EXPECT_EQ(sheet.find("Champion"), std::string::npos);

  // The whole day: each class has its champion, the leader of its points.
  korvelin::testing::JournalledDay whole;
  korvelin::testing::timeClubDay(whole, programme, 12);
  const Day all = readDay(whole.files, "day", programme);
  sheet = daySheet(programme, all);
  for (const char* raceClass : {"Junior", "Senior"}) {
    const std::string page = sectionOf(sheet, raceClass);
    const auto points = page.find("<table class=\"points\">");
    ASSERT_NE(points, std::string::npos) << raceClass;
    const auto leader = page.find("<td class=\"name\">", points) + 17;
    const std::string name = page.substr(leader, page.find('<', leader) - leader);
    EXPECT_NE(page.find("<p class=\"champion\">Champion: " + name + "</p>"), std::string::npos)
        << raceClass;
  }
}

TEST(MeetingDaySheet, NamesAreTextNotMarkup) {
  korvelin::testing::JournalledDay journals;
  Programme programme;
  programme.meeting = "Smith & Co <Cup>";
  programme.classes = {RaceClass{"Open", {}, std::nullopt}};
  programme.runs = {{"Heat \"1\"", RunKind::kHeat, {run::SessionKind::kLapRace, 0, 1}, {"Open"}, {}, {}}};
  journals.time("h.txt", "Heat \"1\"", programme.runs[0].session,
                {{"<b>Al</b>", {40.0}}, {"Bo & Cy", {41.0}}});
  const std::string sheet = daySheet(programme, readDay(journals.files, "day", programme));
  EXPECT_NE(sheet.find("<title>Smith &amp; Co &lt;Cup&gt;</title>"), std::string::npos);
  EXPECT_NE(sheet.find("<td class=\"name\">&lt;b&gt;Al&lt;/b&gt;</td>"), std::string::npos);
  EXPECT_NE(sheet.find("<td class=\"name\">Bo &amp; Cy</td>"), std::string::npos);
  EXPECT_NE(sheet.find("data-run=\"Heat &quot;1&quot;\""), std::string::npos);
  EXPECT_EQ(sheet.find("<b>"), std::string::npos);
}

}  // namespace
}  // namespace korvelin::meeting
