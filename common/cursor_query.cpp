/*
 * Finds where the terminal's cursor stands by taking the port's direct answer, or else requesting
 * a report and gathering bytes until the report is found or the wait runs out. Bytes around the
 * report go back to the caller. A report that misses the wait can be recognised or discarded
 * later.
 */
#include "common/cursor_query.h"

#include <algorithm>

#include "common/terminal_codes.h"

namespace c64 {

namespace {

// Both window sizes must be at least 1, as std::clamp needs ordered bounds.
ScreenPosition IntoWindow(int column, int row, WindowSize window) {
  return {std::clamp(column, 1, window.columns), std::clamp(row, 1, window.rows)};
}

}  // namespace

CursorAnswer AskCursorPosition(TerminalPort& port, WindowSize window) {
  CursorAnswer answer;
  if (const std::optional<ScreenPosition> direct = port.DirectCursor()) {
    answer.position = IntoWindow(direct->column, direct->row, window);
    return answer;
  }
  port.RequestCursorReport();
  const auto deadline = port.Now() + kCursorAnswerWait;
  std::string received;
  for (auto now = port.Now(); now < deadline; now = port.Now()) {
    // Rounded up: with 0.4 ms left, truncation would ask for a wait of 0 and spin until the
    // deadline.
    const auto waitLeft = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    received += port.ReadTerminal(waitLeft);
    if (const std::optional<CursorReport> report = FindCursorReport(received)) {
      answer.position = IntoWindow(report->column, report->row, window);
      answer.otherBytes = report->typedAhead;
      return answer;
    }
  }
  // No answer: the terminal is written to as text comes, without placement.
  answer.otherBytes = received;
  // Gives back the time the deadline was counted from.
  answer.lateAnswerAskedAt = deadline - kCursorAnswerWait;
  return answer;
}

bool IsCursorAnswer(std::string_view sequence) {
  std::string bytes(1, '\x1b');
  bytes.append(sequence);
  const std::optional<CursorReport> report = FindCursorReport(bytes);
  return report && report->typedAhead.empty();
}

// Everything read here is dropped, keys included; if `received` already holds a report, nothing is
// read.
void DropLateCursorAnswer(TerminalPort& port, std::string received,
                          std::chrono::steady_clock::time_point deadline) {
  for (auto now = port.Now(); !FindCursorReport(received) && now < deadline; now = port.Now()) {
    received += port.ReadTerminal(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
  }
}

}  // namespace c64
