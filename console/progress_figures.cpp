#include "console/progress_figures.h"

#include <algorithm>

namespace c64 {

void ProgressFigures::Show(int row, std::string_view figure) {
  if (screen_.Placed()) {
    // Each figure covers the one before it (on its row, or over itself on
    // the cursor's row; the figure never shrinks), so only the last one
    // before other output must be written.
    holding_ = true;
    heldRow_ = row;
    heldFigure_.assign(figure);
    if (port_.Now() - lastWritten_ >= kInterval) WriteHeld();
    return;
  }
  if (port_.Mode() != ConsoleMode::NoTerminal) {
    WriteFigure(row, figure);
    return;
  }
  // Most lines repeat the figure of the line before: that costs no clock.
  if (holding_ ? figure == heldFigure_ : figure == lastFigure_) return;
  holding_ = true;
  heldRow_ = row;
  heldFigure_.assign(figure);
  const auto now = port_.Now();
  if (!conversionStart_) conversionStart_ = now;
  if (now - std::max(*conversionStart_, lastWritten_) >= kLogInterval) WriteHeld();
}

void ProgressFigures::WriteHeldBeforeOutput() {
  if (screen_.Placed() || port_.Mode() != ConsoleMode::NoTerminal) WriteHeld();
}

void ProgressFigures::EndConversion() {
  WriteHeld();
  conversionStart_.reset();
  // Written as lines, the next conversion's figures are its own, even where
  // they read as this one's last.
  if (!screen_.Placed()) lastFigure_.reset();
}

void ProgressFigures::WriteHeld() {
  if (!holding_) return;
  holding_ = false;
  WriteFigure(heldRow_, heldFigure_);
}

void ProgressFigures::NoteOtherOutput() {
  wroteSinceFigure_ = true;
  if (!lineEndDue_) return;
  lineEndDue_ = false;
  screen_.Write("\r\n");
}

void ProgressFigures::WriteFigure(int row, std::string_view figure) {
  // A figure is written again only where it would change what is shown: on
  // its row when other output came in between, or as a line of its own when
  // its text changed.
  const bool sameFigure = figure == lastFigure_;
  if (screen_.Placed()) {
    if (sameFigure && !wroteSinceFigure_) return;
    // A figure wider than the window would wrap and scroll the screen at
    // every figure: its tail, the number, stands for it on one row.
    const auto room = static_cast<size_t>(std::max(screen_.Columns() - 1, 1));
    const std::string_view shown =
        figure.size() > room ? figure.substr(figure.size() - room) : figure;
    if (screen_.InWindow(1, row)) {
      screen_.Place(1, row);
      screen_.Write(shown);
      screen_.ClearToRowEnd();
      screen_.Write("\r\n");
    } else {
      // A row outside the window (the cursor near the top, a window of a
      // row or two): the figure is written over itself on the cursor's row,
      // its line end left for the next other output, so that figures never
      // scroll the screen.
      screen_.Write("\r");
      screen_.Write(shown);
      screen_.ClearToRowEnd();
      screen_.Write("\r");
      lineEndDue_ = true;
    }
  } else if (sameFigure) {
    return;
  } else {
    screen_.Write(figure);
    screen_.Write("\r\n");
  }
  screen_.Flush();
  lastFigure_ = std::string(figure);
  wroteSinceFigure_ = false;
  lastWritten_ = port_.Now();
}

}  // namespace c64
