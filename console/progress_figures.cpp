#include "console/progress_figures.h"

namespace c64 {

void ProgressFigures::Show(int row, std::string_view figure) {
  if (screen_.InWindow(1, row)) {
    // Each figure covers the one before it on its row (the figure never
    // shrinks), so only the last one before other output must be written.
    holding_ = true;
    heldRow_ = row;
    heldFigure_.assign(figure);
    if (port_.Now() - lastWritten_ >= kInterval) WriteHeld();
    return;
  }
  WriteFigure(row, figure);
}

void ProgressFigures::WriteHeld() {
  if (!holding_) return;
  holding_ = false;
  WriteFigure(heldRow_, heldFigure_);
}

void ProgressFigures::WriteFigure(int row, std::string_view figure) {
  // A figure is written again only where it would change what is shown: on
  // its row when other output came in between, or as a line of its own when
  // its text changed.
  const bool sameFigure = figure == lastFigure_;
  if (screen_.Placed()) {
    if (sameFigure && !wroteSinceFigure_ && screen_.InWindow(1, row)) return;
    screen_.Place(1, row);
  } else if (sameFigure) {
    return;
  }
  screen_.Write(figure);
  screen_.ClearToRowEnd();
  screen_.Write("\r\n");
  screen_.Flush();
  lastFigure_ = std::string(figure);
  wroteSinceFigure_ = false;
  lastWritten_ = port_.Now();
}

}  // namespace c64
