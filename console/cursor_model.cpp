/*
 * Turns console bytes into calls on a ScreenSink while column, row and lowest text row are kept in
 * step with the screen. Put gathers a UTF-8 sequence until its last byte, then PutCharacter sends
 * the whole character and wraps. Two things can be pending between calls, an unfinished sequence
 * and the end of a filled row, and Place settles both before it moves.
 */
#include "console/cursor_model.h"

#include "core/utf8.h"

namespace c64 {

namespace {

bool IsContinuation(uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

void CursorModel::NextRow() {
  if (row_ < rows_) {
    ++row_;
  } else if (lowestTextRow_ > 0) {
    --lowestTextRow_;  // the screen scrolled: the text moved up with it
  }
}

void CursorModel::NewLine(ScreenSink& out) {
  out.Text('\n');
  NextRow();
}

void CursorModel::SendRowEnd(ScreenSink& out) {
  if (!rowEndDue_) return;
  rowEndDue_ = false;
  out.EndWrappedRow();
}

void CursorModel::EndHeld(ScreenSink& out) {
  if (continuationsLeft_ == 0) return;
  // Only the count is cleared: Held() still views the bytes that PutCharacter sends.
  continuationsLeft_ = 0;
  PutCharacter(Held(), 1, out);
}

void CursorModel::EndCharacter(ScreenSink& out) {
  // Held bytes go first, because as one column they may fill the row and make a row end due.
  EndHeld(out);
  SendRowEnd(out);
}

void CursorModel::PutCharacter(std::string_view bytes, int width, ScreenSink& out) {
  if (width == 0) {
    // It joins the character before it, on that character's row.
    for (const char byte : bytes) out.Text(byte);
    return;
  }
  SendRowEnd(out);
  justWrapped_ = false;
  width = std::min(width, columns_);
  // With 80 columns, a character of width 2 at column 80 reaches 81 and wraps first; at 79 it
  // fits, and column_ becomes 81, which wraps below.
  if (column_ + width - 1 > columns_) {
    out.EndWrappedRow();  // a wide character that does not fit goes whole to the next row
    column_ = 1;
    NextRow();
  }
  for (const char byte : bytes) out.Text(byte);
  lowestTextRow_ = std::max(lowestTextRow_, row_);
  column_ += width;
  if (column_ > columns_) {
    column_ = 1;
    NextRow();
    rowEndDue_ = true;
    justWrapped_ = true;
  }
}

void CursorModel::Put(uint8_t byte, ScreenSink& out) {
  if (continuationsLeft_ > 0) {
    if (IsContinuation(byte)) {
      held_[heldLength_++] = static_cast<char>(byte);
      if (--continuationsLeft_ > 0) return;
      // Overlong forms, surrogates and values past U+10FFFF take one column.
      const Utf8Sequence sequence = Utf8SequenceAt(Held());
      PutCharacter(Held(), sequence.length > 0 ? ColumnWidth(sequence.codePoint) : 1, out);
      return;
    }
    // The byte that broke the sequence is still handled below, as itself.
    EndHeld(out);  // a broken sequence: the terminal shows what it had
  }
  const uint8_t shown = ShownByte(byte);
  if (const uint8_t continuations = Utf8ContinuationsAfter(shown); continuations > 0) {
    held_[0] = static_cast<char>(shown);
    heldLength_ = 1;
    continuationsLeft_ = continuations;
    return;
  }
  const bool movesAsControl =
      shown == kBell || shown == kBackspace || shown == kCarriageReturn || shown == kLineFeed;
  if (!movesAsControl) {
    const char character = static_cast<char>(shown);
    PutCharacter(std::string_view(&character, 1), 1, out);
    return;
  }
  SendRowEnd(out);
  justWrapped_ = false;
  switch (shown) {
    case kBell:
      out.Text(static_cast<char>(kBell));
      return;
    case kBackspace:
      // After a filled row the column is already 1, so a backspace does not climb back to that
      // row.
      if (column_ > 1) {
        --column_;
        out.Text(static_cast<char>(kBackspace));
      }
      return;
    case kCarriageReturn:
      column_ = 1;
      out.Text('\r');
      return;
    default:
      NewLine(out);
      return;
  }
}

bool CursorModel::Place(int column, int row, ScreenSink& out) {
  // Tested first, so that a refused placement leaves a held sequence and a due row end as they
  // were.
  if (!InWindow(column, row)) return false;
  EndCharacter(out);
  justWrapped_ = false;
  out.MoveTo(column, row);
  column_ = column;
  row_ = row;
  return true;
}

}  // namespace c64
