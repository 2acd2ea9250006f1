// Reading a journal back: a long day of presses each withdrawn again at once, at two sizes, so
// that the fitted complexity shows whether a withdrawal replays the car's presses.
#include <benchmark/benchmark.h>

#include <string>

#include "journal/journal_format.hpp"
#include "journal/journal_reader.hpp"

namespace {

using namespace korvelin;
using journal::eventLine;
using journal::numberField;

std::string withdrawalJournal(int presses) {
  std::string names;
  for (int car = 1; car <= run::kCars; ++car) {
    names += " " + journal::quotedField(std::string(run::kIdentifierLength, ' '));
  }
  std::string text = journal::headerLine() +
                     eventLine(36000, journal::event::kSetup, "metric 1" + names + " practice") +
                     eventLine(36000, journal::event::kStart, numberField(36000));
  // Round 0 presses car 1 at 36001 and 36001.5, then withdraws the latter at 36001.75. The first
  // press stays, so the car's list grows by one each round, and replaying it at each withdrawal
  // would cost quadratic time.
  for (int i = 0; i < presses; ++i) {
    // Floats below 65536 hold quarter seconds exactly; 20000 rounds end at 56000.75.
    const auto clock = static_cast<float>(36001 + i);
    const std::string corrected = numberField(clock + 0.5f);
    text += eventLine(clock, journal::event::kPress, "1 " + numberField(clock));
    text += eventLine(clock + 0.5f, journal::event::kPress, "1 " + corrected);
    text += eventLine(clock + 0.75f, journal::event::kWithdraw, "1 " + corrected);
  }
  return text;
}

void BM_ReadJournalWithdrawals(benchmark::State& bench) {
  // Built before the timed loop, so only the reading is measured.
  const std::string text = withdrawalJournal(static_cast<int>(bench.range(0)));
  for (auto _ : bench) {
    // A fresh run for each pass keeps one reading's presses out of the next.
    journal::JournalRun run;
    journal::JournalError error;
    if (!journal::readJournal(text, &run, &error)) bench.SkipWithError(error.message.c_str());
    benchmark::DoNotOptimize(run);
  }
  // N counts rounds of three lines each, not bytes.
  bench.SetComplexityN(bench.range(0));
  bench.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadJournalWithdrawals)
    ->Arg(2000)
    ->Arg(20000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
