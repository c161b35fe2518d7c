/*
 * Gathers text in a buffer and hands it to the terminal port: without a cursor model each byte is
 * only filtered, with one the model calls back to add text, end a wrapped row or move the cursor.
 * Calls that act on the terminal send the buffer first, so text and cursor moves arrive in the
 * order they were made.
 */
#include "console/screen_writer.h"

namespace c64 {

void ScreenWriter::StartPlacement(WindowSize window, ScreenPosition cursor) {
  model_.emplace(window.columns, window.rows, cursor.column, cursor.row);
}

void ScreenWriter::Write(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (model_) {
      model_->Put(byte, *this);
    } else {
      pending_ += static_cast<char>(ShownByte(byte));
    }
  }
}

bool ScreenWriter::StopPlacement() {
  if (!model_) return false;
  // The model gets the sink here and may still add text, so this comes before the column is read
  // and the buffer sent, and all of it before the reset.
  model_->EndCharacter(*this);
  const bool midRow = model_->Column() > 1;
  SendPending();
  model_.reset();
  return midRow;
}

bool ScreenWriter::Place(int column, int row) {
  return model_ && model_->Place(column, row, *this);
}

void ScreenWriter::ClearToRowEnd() {
  if (!model_) return;
  model_->EndCharacter(*this);
  if (model_->JustWrapped()) return;
  SendPending();
  port_.ClearToRowEnd();
}

void ScreenWriter::LeaveCursorBelowText() {
  if (!model_) return;
  model_->EndCharacter(*this);
  const int lowest = model_->LowestTextRow();
  if (lowest == 0 || (model_->Column() == 1 && model_->Row() > lowest)) return;
  if (lowest < model_->Rows()) {
    Place(1, lowest + 1);
    return;
  }
  if (model_->Row() != lowest) Place(1, lowest);
  Write("\r\n");
}

void ScreenWriter::EndWrappedRow() {
  SendPending();
  port_.EndWrappedRow();
}

void ScreenWriter::MoveTo(int column, int row) {
  SendPending();
  port_.PlaceCursor({column, row});
}

void ScreenWriter::SendPending() {
  if (pending_.empty()) return;
  port_.Write(pending_);
  pending_.clear();
}

void ScreenWriter::Flush() {
  if (model_) model_->SendRowEnd(*this);
  SendPending();
  port_.Flush();
}

}  // namespace c64
