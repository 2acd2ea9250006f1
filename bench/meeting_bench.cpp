// A club's day read from its journals against one run: the day's folder read, every run
// classified, the grids and the points, as text and as the sheet.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "meeting/day.hpp"
#include "meeting/day_sheet.hpp"
#include "support/club_day.hpp"

namespace {

using namespace korvelin;

// Arg: the runs of the day held, each of eight cars and ten laps.
void BM_MeetingDay(benchmark::State& bench) {
  const int runs = static_cast<int>(bench.range(0));
  korvelin::testing::JournalledDay journals;
  const meeting::Programme programme = korvelin::testing::clubDayProgramme(12);
  korvelin::testing::timeClubDay(journals, programme, runs);
  std::size_t bytes = 0;
  for (auto _ : bench) {
    const meeting::Day day = meeting::readDay(journals.files, "day", programme);
    const std::string text = meeting::dayText(programme, day);
    const std::string sheet = meeting::daySheet(programme, day);
    bytes = text.size() + sheet.size();
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(sheet.data());
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  // Runs a second: linear in the runs when it stays the same from one run to twelve.
  bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()) * runs);
}
BENCHMARK(BM_MeetingDay)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
