// The parts of the standings that the whole computation and the standings kept up to date
// share, so that the two give the same figures by the same code. Internal to the library.
#pragma once

#include "decisions/decisions.hpp"
#include "run/entries.hpp"
#include "run/hundredths.hpp"
#include "standings/standings.hpp"

namespace korvelin::standings {

/// Puts into standings.cars, already in the classification's order, what follows from that
/// order: each car's positions, and its gap and interval (the race's or the best lap's).
void placeCars(Standings& standings);

/// Puts result's figures into standing, whose lap times are its laps that count: its laps,
/// finish, best, average (lapSum the hundredths of those laps), best speed, last and total.
void putResult(CarStanding& standing, const CarResult& result, run::Hundredths lapSum,
               float trackLength);

/// Puts into standing its entry's team and class, and the driver of stint and of each of its
/// stints: race control's name for a stint, or else the entry's planned order, again from the
/// first after its last.
void takeEntry(const run::Entry& entry, const decisions::Decisions& decisions, int car, int stint,
               CarStanding& standing);

/// Puts into standings, its cars in the session's order, each car's place in its class and
/// each class's winner; nothing with fewer than two classes.
void placeInClasses(Standings& standings);

/// Puts into standings, a team race's with each car's stints, the breaches of its rules.
void putBreaches(Standings& standings, const run::RunModel& run,
                 const decisions::Decisions& decisions);

}  // namespace korvelin::standings
