// Which progress figures reach the screen. A conversion reports a figure for
// every line; writing each one would make the console the slowest part of a
// run, so a figure that the next one covers on its row waits, and one every
// few milliseconds keeps the figure moving. What the screen shows after any
// other output is the same as if every figure had been written.
// Without a terminal (the text goes to a log or a pipe) the figures are
// lines of their own: one a second at most while a conversion runs, and its
// last one when it ends, so that a log holds one figure line per file.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen_writer.h"
#include "ports/terminal_port.h"

namespace c64 {

class ProgressFigures {
 public:
  static constexpr std::chrono::milliseconds kInterval{20};
  static constexpr std::chrono::milliseconds kLogInterval{1000};

  ProgressFigures(ScreenWriter& screen, TerminalPort& port) : screen_(screen), port_(port) {}

  // `figure` and a line end at column 1 of `row`. A figure that would not
  // change the screen is not written again; one wider than the window is
  // cut to its tail, and one whose row lies outside the window is written
  // over itself on the cursor's row. Without placement, a figure is written
  // as its own line, and only when its text changed.
  void Show(int row, std::string_view figure);
  // Writes the figure still waiting, before other output (on a terminal).
  void WriteHeld();
  // Before other output: on a terminal the figure still waiting; without
  // one it waits on for the conversion's end.
  void WriteHeldBeforeOutput();
  // A conversion ended: its last figure is written.
  void EndConversion();
  // Other output comes: the next figure is written even when its text is
  // the same, and a figure written over itself gets its line end first.
  void NoteOtherOutput();

 private:
  void WriteFigure(int row, std::string_view figure);

  ScreenWriter& screen_;
  TerminalPort& port_;
  std::optional<std::string> lastFigure_;
  // The figure shown and not yet written; its text keeps its buffer from
  // line to line.
  bool holding_ = false;
  int heldRow_ = 0;
  std::string heldFigure_;
  std::chrono::steady_clock::time_point lastWritten_{};
  bool wroteSinceFigure_ = true;
  bool lineEndDue_ = false;  // a figure stands on the cursor's row, the cursor at its start
  // Without a terminal: when the conversion's first figure came.
  std::optional<std::chrono::steady_clock::time_point> conversionStart_;
};

}  // namespace c64
