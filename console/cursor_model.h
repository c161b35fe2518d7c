// The console's model of the cursor: what bytes the terminal must receive so
// that it moves exactly as the console does. None of it touches a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/characters.h"
#include "console/column_width.h"

namespace c64 {

// A control byte other than BEL, BS, LF and CR, or DEL, would act on the
// terminal (a file name is outside input): it is shown as '?'.
constexpr uint8_t ShownByte(uint8_t byte) {
  const bool control = byte < 0x20 || byte == 0x7F;
  const bool allowed =
      byte == kBell || byte == kBackspace || byte == kLineFeed || byte == kCarriageReturn;
  return control && !allowed ? static_cast<uint8_t>('?') : byte;
}

// What the cursor model sends on: text, the explicit end of a row (after a
// character that filled the row to the last column, or before a wide
// character that does not fit in it), and placements.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void Text(char byte) = 0;
  virtual void EndWrappedRow() = 0;
  virtual void MoveTo(int column, int row) = 0;
};

// The console's own idea of the cursor, counted from 1. BEL does not move, BS
// moves left unless in column 1, CR goes to column 1, LF goes down or scrolls
// on the last row, and any other character moves right by the columns the
// terminal gives it (ColumnWidth; one for a byte or a sequence that is not
// valid UTF-8) and wraps after the last column at once. Terminals defer that
// wrap, so a character that fills the last column is followed by an explicit
// end of the row; that end waits for what comes next, so that a zero-width
// character still joins the character before it. A wide character that does
// not fit in the last column goes whole to the next row, as on a terminal.
// The model also knows the lowest row that holds a character it wrote,
// moving it up as the screen scrolls.
class CursorModel {
 public:
  CursorModel(int columns, int rows, int column, int row)
      : columns_(columns), rows_(rows), column_(column), row_(row) {}

  // Sends on what the terminal must receive for `byte`. The bytes of a UTF-8
  // sequence are held until its last one tells the character.
  void Put(uint8_t byte, ScreenSink& out);
  // Moves to (column, row) and sends the placement on, when both lie in the
  // window; otherwise nothing happens and false is returned.
  bool Place(int column, int row, ScreenSink& out);
  bool InWindow(int column, int row) const {
    return column >= 1 && column <= columns_ && row >= 1 && row <= rows_;
  }
  // Sends on the end of a filled row that waits for what comes next, so that
  // the terminal's cursor stands where the model's does.
  void SendRowEnd(ScreenSink& out);
  // As SendRowEnd, after a UTF-8 sequence cut short is sent on as one
  // column: what the terminal shows for it once anything but its
  // continuation follows.
  void EndCharacter(ScreenSink& out);

  int Column() const { return column_; }
  int Row() const { return row_; }
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // The lowest row holding a character written through the model; 0 when
  // none is on the screen.
  int LowestTextRow() const { return lowestTextRow_; }
  // Whether the last thing written filled its row to the last column, so
  // that the cursor stands at column 1 of the row below it.
  bool JustWrapped() const { return justWrapped_; }

 private:
  void NewLine(ScreenSink& out);
  void NextRow();
  void PutCharacter(std::string_view bytes, int width, ScreenSink& out);
  // Sends on a UTF-8 sequence cut short, as one column.
  void EndHeld(ScreenSink& out);
  std::string_view Held() const { return {held_.data(), heldLength_}; }

  int columns_;
  int rows_;
  int column_;
  int row_;
  int lowestTextRow_ = 0;
  std::array<char, 4> held_{};  // a UTF-8 sequence not yet complete
  uint8_t heldLength_ = 0;
  uint8_t continuationsLeft_ = 0;
  bool rowEndDue_ = false;
  bool justWrapped_ = false;
};

}  // namespace c64
