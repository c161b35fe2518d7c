/*
 * Finds the cursor position, directly from the port or by a query whose answer is picked out of
 * the terminal's input. AskCursorPosition gathers bytes until FindCursorReport finds an answer or
 * time runs out, and hands back the other bytes as well. After a timeout it gives the time of the
 * question, from which a caller can set the deadline for DropLateCursorAnswer.
 */
#include "console/cursor_query.h"

#include <algorithm>

namespace c64 {

namespace {

// std::clamp needs a window of at least one column and one row.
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
    // Rounded up, so that a rest below one millisecond does not become a wait of zero and spin the
    // loop.
    const auto waitLeft = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    // Appended, as an answer may arrive split over several reads.
    received += port.ReadTerminal(waitLeft);
    if (const std::optional<CursorReport> report = FindCursorReport(received)) {
      answer.position = IntoWindow(report->column, report->row, window);
      answer.otherBytes = report->typedAhead;
      return answer;
    }
  }
  // No answer: the terminal is written to as text comes, without placement.
  answer.otherBytes = received;
  answer.lateAnswerAskedAt = deadline - kCursorAnswerWait;
  return answer;
}

bool IsCursorAnswer(std::string_view sequence) {
  std::string bytes(1, '\x1b');
  bytes.append(sequence);
  const std::optional<CursorReport> report = FindCursorReport(bytes);
  return report && report->typedAhead.empty();
}

void DropLateCursorAnswer(TerminalPort& port, std::string received,
                          std::chrono::steady_clock::time_point deadline) {
  // The bytes already received are searched first: if they hold the whole answer, nothing is read.
  for (auto now = port.Now(); !FindCursorReport(received) && now < deadline; now = port.Now()) {
    received += port.ReadTerminal(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
  }
}

std::optional<CursorReport> FindCursorReport(std::string_view bytes) {
  for (size_t start = bytes.find('\x1b'); start != std::string_view::npos;
       start = bytes.find('\x1b', start + 1)) {
    size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') continue;
    uint32_t numbers[2] = {0, 0};
    bool ok = true;
    for (int part = 0; part < 2 && ok; ++part) {
      // Steps over '[' in the first round and ';' in the second.
      const size_t digitsStart = ++i;
      // Five digits at most keep the number below 100000; a sixth fails the test for the expected
      // character.
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digitsStart < 5) {
        numbers[part] = numbers[part] * 10 + static_cast<uint32_t>(bytes[i] - '0');
        ++i;
      }
      const char expected = part == 0 ? ';' : 'R';
      ok = i > digitsStart && i < bytes.size() && bytes[i] == expected;
    }
    // Another key's sequence is passed over: ESC [ A before ESC [ 5;10 R gives row 5, column 10,
    // with ESC [ A as typed ahead.
    if (!ok) continue;
    CursorReport report;
    report.row = static_cast<int>(numbers[0]);
    report.column = static_cast<int>(numbers[1]);
    report.typedAhead = std::string(bytes.substr(0, start)) + std::string(bytes.substr(i + 1));
    return report;
  }
  return std::nullopt;
}

}  // namespace c64
