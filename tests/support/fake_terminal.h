// A terminal port for tests: a clock that moves only when the console waits,
// bytes that the terminal sends at given times, keys on a standard input of
// their own, and a log of everything the console sent.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ports/terminal_port.h"
#include "tests/support/fake_process.h"

namespace testing_support {

struct FakeTerminalState {
  using Clock = std::chrono::steady_clock;
  using Milliseconds = std::chrono::milliseconds;

  c64::ConsoleMode mode = c64::ConsoleMode::PlacedTerminal;
  c64::WindowSize window{80, 25};
  // A console API that tells the cursor at once; otherwise it is asked in band.
  std::optional<c64::ScreenPosition> directCursor;
  // The answer to the in-band query, and how long after the question it comes.
  std::optional<c64::ScreenPosition> cursorAnswer;
  Milliseconds answerDelay{0};
  bool keysFromTerminal = true;

  // What the console sent: text as it is, "<wrap>" for the end of a wrapped
  // row, "<@row;column>" for a placement, "<clear>" for clearing to the end
  // of the row, "<ask>" for the cursor query. Restore appends "<restored>".
  std::string log;
  int flushes = 0;
  int discards = 0;

  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);

  // Bytes the terminal sends at `at` (from the start). With keysFromTerminal
  // they are the keys as well.
  void TerminalSends(std::string_view bytes, Milliseconds at = Milliseconds{0});
  void TerminalSendsAt(Clock::time_point at, std::string_view bytes);
  // A key without a character, as a console API reports it.
  void TerminalSendsScanCode(uint8_t code, Milliseconds at = Milliseconds{0});
  // Keys from the standard input, read in order at any time.
  void StandardInput(std::string_view bytes);
  // A signal ends the next wait for a key; with `breakKeyOf` it is SIGINT,
  // whose handler sets the break flag of that process.
  void InterruptNextKeyWait(FakeProcess* breakKeyOf = nullptr);

  struct Arrival {
    Clock::time_point at;
    c64::KeyInput input;
  };
  std::deque<Arrival> terminal;
  std::deque<c64::KeyInput> standardInput;
  FakeProcess* breakAtInterrupt = nullptr;
  Clock::time_point start = now;
};

// The port itself, writing into `state`, which the test keeps.
std::unique_ptr<c64::TerminalPort> FakeTerminal(FakeTerminalState& state);

}  // namespace testing_support
