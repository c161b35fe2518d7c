// A process port of the test's own: standard output gathered in a string
// (or a write failing with a chosen error number), signals held counted, and
// the break key's flag as the test sets it.
#pragma once

#include <string>
#include <string_view>

#include "ports/process.h"

namespace testing_support {

class FakeProcess final : public c64::ProcessPort {
 public:
  std::string standardOutput;
  uint16_t outputError = 0;  // what a write to standard output gives
  int holds = 0;             // HoldSignals calls not yet released
  c64::AbruptEndCleanup cleanup = nullptr;
  bool breakRequested = false;  // as the platform's handler of Ctrl-C sets it

  uint16_t WriteToStandardOutput(std::string_view text) override {
    if (outputError != 0) return outputError;
    standardOutput += text;
    return 0;
  }
  void HoldSignals() override { ++holds; }
  void ReleaseSignals() override { --holds; }
  bool BreakRequested() const override { return breakRequested; }
  void ClearBreak() override { breakRequested = false; }
  void SetAbruptEndCleanup(c64::AbruptEndCleanup abruptEndCleanup) override {
    cleanup = abruptEndCleanup;
  }
};

}  // namespace testing_support
