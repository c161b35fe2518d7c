// The pure half of the console: the cursor model that decides what bytes the
// terminal must receive so that it moves exactly as the console does, the
// decoding of key escape sequences into PC scan codes, and the parsing of the
// terminal's cursor-position answer. None of it touches a file descriptor.
#pragma once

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

// The console's own idea of the cursor, counted from 1. BEL does not move, BS
// moves left unless in column 1, CR goes to column 1, LF goes down or scrolls
// on the last row, and any other character moves right and wraps after the last
// column at once. Terminals defer that wrap, so a character in the last column
// is followed by an explicit CR LF. A UTF-8 sequence counts as one character.
class CursorModel {
 public:
  CursorModel(uint8_t columns, uint8_t rows, uint8_t column, uint8_t row)
      : columns_(columns), rows_(rows), column_(column), row_(row) {}

  // Appends to `out` what the terminal must receive for `byte`.
  void Put(uint8_t byte, std::string& out);
  // Moves to (column, row) and appends the placement sequence, when both lie in
  // the window; otherwise nothing happens and false is returned.
  bool Place(uint8_t column, uint8_t row, std::string& out);
  bool InWindow(uint8_t column, uint8_t row) const {
    return column >= 1 && column <= columns_ && row >= 1 && row <= rows_;
  }

  uint8_t Column() const { return column_; }
  uint8_t Row() const { return row_; }

 private:
  void NewLine(std::string& out);
  void FinishCharacter(std::string& out);

  uint8_t columns_;
  uint8_t rows_;
  uint8_t column_;
  uint8_t row_;
  uint8_t continuationsLeft_ = 0;
  bool wrapDue_ = false;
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
  uint16_t row = 0;
  uint16_t column = 0;
  std::string typedAhead;
};
std::optional<CursorReport> FindCursorReport(std::string_view bytes);

}  // namespace c64
