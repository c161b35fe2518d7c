/*
 * Plays the terminal for a console under test, on a clock that moves in WaitForTerminal and
 * nowhere else here, so timeouts cost no real time. The test queues arrivals ordered by due time.
 * ReadTerminal and, with keysFromTerminal, ReadKey take them from the same front, so a cursor
 * answer can also turn up as keys. Output and screen operations go into one log, which keeps their
 * order. All of this lives in the state that the test shares.
 */
#include "tests/support/fake_terminal.h"

#include <algorithm>

#include "stop/stop.h"

namespace testing_support {

namespace {

using c64::KeyInput;
using Milliseconds = FakeTerminalState::Milliseconds;

class Fake final : public c64::TerminalPort {
 public:
  explicit Fake(FakeTerminalState& state) : state_(state) {}

  c64::ConsoleMode Mode() const override { return state_.mode; }
  c64::WindowSize Window() override { return state_.window; }
  std::optional<c64::ScreenPosition> DirectCursor() override { return state_.directCursor; }

  void RequestCursorReport() override {
    state_.log += "<ask>";
    // Without an answer set, the question is logged but nothing arrives, so a reader waiting for
    // the report times out. Row 3, column 5 would arrive as ESC [ 3;5R.
    if (!state_.cursorAnswer) return;
    const std::string answer = "\x1b[" + std::to_string(state_.cursorAnswer->row) + ";" +
                               std::to_string(state_.cursorAnswer->column) + "R";
    state_.TerminalSendsAt(state_.now + state_.answerDelay, answer);
  }

  std::string ReadTerminal(Milliseconds wait) override {
    if (!WaitForTerminal(wait)) return {};
    std::string bytes;
    // Takes just what is due by now, and stops at a scan code or an interrupt, which stays queued
    // for ReadKey; with one of those in front the result is empty.
    while (!state_.terminal.empty() && state_.terminal.front().at <= state_.now &&
           state_.terminal.front().input.kind == KeyInput::Kind::Byte) {
      bytes += static_cast<char>(state_.terminal.front().input.value);
      state_.terminal.pop_front();
    }
    return bytes;
  }

  void Write(std::string_view text) override { state_.log += text; }
  void EndWrappedRow() override { state_.log += "<wrap>"; }
  void PlaceCursor(c64::ScreenPosition position) override {
    state_.log += "<@" + std::to_string(position.row) + ";" + std::to_string(position.column) + ">";
  }
  void ClearToRowEnd() override { state_.log += "<clear>"; }
  void Flush() override { ++state_.flushes; }

  bool KeysFromTerminal() const override { return state_.keysFromTerminal; }

  KeyInput ReadKey(std::optional<Milliseconds> wait) override {
    KeyInput input{KeyInput::Kind::Ended, 0};
    // Standard input has no times: a key is there at once or the input has ended, and the clock
    // stands still.
    if (!state_.keysFromTerminal) {
      if (state_.standardInput.empty()) return input;
      input = state_.standardInput.front();
      state_.standardInput.pop_front();
    } else {
      if (!WaitForTerminal(wait)) return {KeyInput::Kind::TimedOut, 0};
      if (state_.terminal.empty()) return input;
      input = state_.terminal.front().input;
      state_.terminal.pop_front();
    }
    if (input.kind == KeyInput::Kind::Interrupted && state_.breakAtInterrupt != nullptr) {
      state_.breakAtInterrupt->breakRequested = true;
    }
    return input;
  }

  void DiscardTypedAhead() override {
    ++state_.discards;
    // Drops whatever is due, cursor answers included; later arrivals and standard input stay.
    std::erase_if(state_.terminal, [&](const auto& arrival) { return arrival.at <= state_.now; });
  }
  void Restore() override { state_.log += "<restored>"; }
  std::chrono::steady_clock::time_point Now() const override { return state_.now; }

 private:
  // Moves the clock to the next arrival, or by `wait` when none comes in
  // time; true when something has arrived. Waiting forever with nothing to
  // come gives true, so that the read reports the end.
  bool WaitForTerminal(std::optional<Milliseconds> wait) {
    if (!state_.terminal.empty()) {
      const auto at = state_.terminal.front().at;
      if (!wait || at <= state_.now + *wait) {
        // An overdue arrival must not turn the clock back, hence the maximum. With an arrival at
        // 50 ms, a wait of 20 from 0 fails at 20; a further wait of 40 succeeds at 50.
        state_.now = std::max(state_.now, at);
        return true;
      }
    } else if (!wait) {
      return true;
    }
    state_.now += *wait;
    return false;
  }

  FakeTerminalState& state_;
};

}  // namespace

void FakeTerminalState::TerminalSends(std::string_view bytes, Milliseconds at) {
  TerminalSendsAt(start + at, bytes);
}

void FakeTerminalState::TerminalSendsAt(Clock::time_point when, std::string_view bytes) {
  // Going in before the first later arrival keeps the queue sorted, and calls for the same time
  // keep their order.
  auto place = std::find_if(terminal.begin(), terminal.end(),
                            [&](const Arrival& arrival) { return arrival.at > when; });
  for (const char c : bytes) {
    // Inserting invalidates deque iterators, so the place is taken anew and stepped past the byte.
    place = terminal.insert(place, {when, {KeyInput::Kind::Byte, static_cast<uint8_t>(c)}});
    ++place;
  }
}

void FakeTerminalState::StandardInput(std::string_view bytes) {
  for (const char c : bytes)
    standardInput.push_back({KeyInput::Kind::Byte, static_cast<uint8_t>(c)});
}

void FakeTerminalState::TerminalSendsScanCode(uint8_t code, Milliseconds at) {
  const Clock::time_point when = start + at;
  auto place = std::find_if(terminal.begin(), terminal.end(),
                            [&](const Arrival& arrival) { return arrival.at > when; });
  terminal.insert(place, {when, {KeyInput::Kind::ScanCode, code}});
}

void FakeTerminalState::InterruptNextKeyWait(FakeProcess* breakKeyOf) {
  breakAtInterrupt = breakKeyOf;
  const KeyInput interrupted{KeyInput::Kind::Interrupted, 0};
  // The queue is chosen now, so keysFromTerminal must be set before this call.
  if (keysFromTerminal) {
    terminal.push_front({now, interrupted});
  } else {
    standardInput.push_front(interrupted);
  }
}

// The port keeps a reference, so `state` must outlive it.
std::unique_ptr<c64::TerminalPort> FakeTerminal(FakeTerminalState& state) {
  return std::make_unique<Fake>(state);
}

}  // namespace testing_support
