// Where the cursor stands when the run starts: from the console API, or by
// asking the terminal in band (ESC [ 6 n) and waiting a bounded time for its
// answer, ESC [ row ; column R.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ports/terminal_port.h"

namespace c64 {

struct CursorAnswer {
  std::optional<ScreenPosition> position;  // nullopt: no answer in time
  std::string otherBytes;                  // what else the terminal sent meanwhile
  // Asked in band and not answered in time: the answer may still come.
  std::optional<std::chrono::steady_clock::time_point> lateAnswerAskedAt;
};

inline constexpr std::chrono::milliseconds kCursorAnswerWait{500};
// How long after the question a late answer is still waited for at the end
// of the run, so that it is not left for the shell to read as typed keys.
inline constexpr std::chrono::milliseconds kLateCursorAnswerWait{1200};

// The position is counted from 1 and lies in `window`.
CursorAnswer AskCursorPosition(TerminalPort& port, WindowSize window);

// Whether `sequence` (the bytes after ESC of a whole key sequence) is an
// answer to the cursor query rather than a key.
bool IsCursorAnswer(std::string_view sequence);

// Reads what the terminal sends until the late answer is among it (with
// `received`, what came of it before), or until `deadline`, and drops it.
void DropLateCursorAnswer(TerminalPort& port, std::string received,
                          std::chrono::steady_clock::time_point deadline);

// The terminal's answer to the cursor-position query, ESC [ row ; col R, found
// among other bytes; the bytes around it are keys typed ahead, kept in order.
struct CursorReport {
  int row = 0;
  int column = 0;
  std::string typedAhead;
};
std::optional<CursorReport> FindCursorReport(std::string_view bytes);

}  // namespace c64
