// The parts of the standings that the whole computation and the standings kept up to date
// share, so that the two give the same figures by the same code. Internal to the library.
#pragma once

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

}  // namespace korvelin::standings
