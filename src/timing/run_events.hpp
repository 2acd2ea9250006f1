// What lap timing tells the outside about a run as it happens, so that a record of the run
// can follow it press by press.
#pragma once

#include <string>

#include "timing/timing_state.hpp"

namespace korvelin::timing {

/// The events of a run, called by lap timing at the moment each takes effect.
class RunEvents {
 public:
  virtual ~RunEvents() = default;

  /// The start key has reset the run; state holds its identifiers and startTime.
  virtual void runStarted(const TimingState& state) = 0;
  /// A car key was pressed at clock; called before the press changes the state or the screen.
  virtual void carPressed(int car, float clock) = 0;
  /// The car's latest press, made at clock, was taken back.
  virtual void pressWithdrawn(int car, float clock) = 0;
  /// The finish key has ended the run.
  virtual void runFinished() = 0;
  /// The car's identifier now reads name: typed on the identifier screen or cut by a heading
  /// draw.
  virtual void identifierChanged(int car, const std::string& name) = 0;
};

/// The events of a run that nobody follows.
class NoRunEvents final : public RunEvents {
 public:
  void runStarted(const TimingState&) override {}
  void carPressed(int, float) override {}
  void pressWithdrawn(int, float) override {}
  void runFinished() override {}
  void identifierChanged(int, const std::string&) override {}
};

}  // namespace korvelin::timing
