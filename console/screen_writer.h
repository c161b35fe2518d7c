// The console's output on its way to the terminal port: text cleaned of
// control bytes that would act on the terminal, and, once the cursor position
// is known, the cursor model that makes the terminal move as the console does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/cursor_model.h"
#include "ports/terminal_port.h"

namespace c64 {

class ScreenWriter final : private ScreenSink {
 public:
  explicit ScreenWriter(TerminalPort& port) : port_(port) {}
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;

  // From now on the cursor is known: text goes through the model, and the
  // cursor can be placed.
  void StartPlacement(WindowSize window, ScreenPosition cursor);
  bool Placed() const { return model_.has_value(); }
  // From here on text is written as it comes, without placement; true when
  // the cursor was not in column 1.
  bool StopPlacement();

  void Write(std::string_view text);
  // Moves the cursor when (column, row) lies in the window; false otherwise.
  bool Place(int column, int row);
  bool InWindow(int column, int row) const { return model_ && model_->InWindow(column, row); }
  // Columns of the window; 0 without placement.
  int Columns() const { return model_ ? model_->Columns() : 0; }
  // Row of the cursor counted from 1; 0 without placement.
  int CursorRow() const { return model_ ? model_->Row() : 0; }

  // Clears the rest of the cursor's row, so that no tail of a longer earlier
  // text stands beside what was just written. Nothing to clear when that
  // text filled its row (the cursor then stands on the row below), or
  // without placement.
  void ClearToRowEnd();
  // Leaves the cursor at column 1 of the row below the lowest row holding a
  // character the run wrote, so that the shell's prompt covers none of it;
  // past the last row, a line end on the last row scrolls the screen. Nothing
  // is written when the cursor already stands there or further down at
  // column 1, or without placement.
  void LeaveCursorBelowText();

  // Everything written so far goes to the terminal, but for the start of a
  // UTF-8 sequence whose last bytes are still to come, which the terminal
  // could not show yet either.
  void Flush();

 private:
  void Text(char byte) override { pending_ += byte; }
  void EndWrappedRow() override;
  void MoveTo(int column, int row) override;
  void SendPending();

  TerminalPort& port_;
  std::optional<CursorModel> model_;
  std::string pending_;
};

}  // namespace c64
