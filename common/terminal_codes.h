// The pure half of the console: the cursor model that decides what bytes the
// terminal must receive so that it moves exactly as the console does, the
// decoding of key escape sequences into PC scan codes, and the parsing of the
// terminal's cursor-position answer. None of it touches a file descriptor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace c64 {

inline constexpr uint8_t kBell = 0x07;
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kLineFeed = 0x0A;
inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr uint8_t kEscape = 0x1B;
inline constexpr uint8_t kCtrlC = 0x03;

// A control byte other than BEL, BS, LF and CR, or DEL, would act on the
// terminal (a file name is outside input): it is shown as '?'.
constexpr uint8_t ShownByte(uint8_t byte) {
  const bool control = byte < 0x20 || byte == 0x7F;
  const bool allowed =
      byte == kBell || byte == kBackspace || byte == kLineFeed || byte == kCarriageReturn;
  return control && !allowed ? static_cast<uint8_t>('?') : byte;
}

// The columns a terminal gives a code point, as xterm and tmux apply Unicode
// 15.0 without asking any locale: 0 for combining marks, format characters
// such as the zero-width space and joiners, variation selectors and the
// byte-order mark, 2 for East Asian Wide and Fullwidth characters (CJK,
// Hangul syllables, fullwidth forms, most emoji), 1 for everything else.
int ColumnWidth(char32_t codePoint);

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

// Scan codes of the keys that send escape sequences.
enum ScanCode : uint8_t {
  kScanF1 = 0x3B,
  kScanF10 = 0x44,
  kScanF11 = 0x85,
  kScanF12 = 0x86,
  kScanHome = 0x47,
  kScanUp = 0x48,
  kScanPageUp = 0x49,
  kScanLeft = 0x4B,
  kScanRight = 0x4D,
  kScanEnd = 0x4F,
  kScanDown = 0x50,
  kScanPageDown = 0x51,
  kScanInsert = 0x52,
  kScanDelete = 0x53,
  kScanUnknown = 0x00,
};

// Whether `sequence` (the bytes after ESC) is a whole key sequence yet: a CSI
// sequence ends at its final byte, an SS3 sequence after one byte, anything
// else (Alt with a key) after its first byte.
bool IsCompleteKeySequence(std::string_view sequence);
// The scan code of a whole key sequence (the bytes after ESC); 0 when unknown.
uint8_t ScanCodeOf(std::string_view sequence);

// The terminal's answer to the cursor-position query, ESC [ row ; col R, found
// among other bytes; the bytes around it are keys typed ahead, kept in order.
struct CursorReport {
  int row = 0;
  int column = 0;
  std::string typedAhead;
};
std::optional<CursorReport> FindCursorReport(std::string_view bytes);

// A file name as a message shows it. A name is outside input, so every
// control character in it becomes '?': the C0 controls (BEL, BS, CR and LF
// included, so that no name moves the cursor), DEL, and the C1 controls,
// whether raw bytes from 0x80 to 0x9F outside a valid UTF-8 sequence or
// U+0080 to U+009F encoded in UTF-8 (an 8-bit terminal takes 0x9B for CSI).
// The bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069), which would turn the text around it, become '?' too.
// Other valid UTF-8 and every other byte stay as they are; for a terminal
// that does not take UTF-8 (`utf8` false: a locale of another character set)
// every byte from 0x80 up becomes '?', as its meaning there is unknown.
std::string NameAsShown(std::string_view name, bool utf8 = true);

}  // namespace c64
