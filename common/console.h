// The console: the controlling terminal when there is one, standard error
// when there is none. Console operations never fail; the break key (Ctrl-C)
// is acted on at the next write or key read by throwing BreakKey.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "common/terminal_codes.h"

namespace c64 {

class Console {
 public:
  // Sets the console up: opens /dev/tty, puts it in non-canonical mode without
  // echo for the run, learns the window size and the cursor position, and
  // arranges for the terminal's mode to come back on every way out.
  Console();
  // Releases the console (see Release).
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view text);
  void WriteChar(uint8_t byte) { Write(std::string_view(reinterpret_cast<char*>(&byte), 1)); }
  void WriteNumber(int64_t number);
  void WriteLineEnd();

  // Waits for one key and shows nothing. A key that sends an escape sequence
  // gives 0, and the next read gives its scan code. At the end of a piped
  // standard input every read gives 0.
  uint8_t ReadKey();

  // Row of the cursor counted from 1; 0 when the cursor position is unknown.
  uint8_t CursorRow() const { return model_ ? model_->Row() : 0; }
  // Moves the cursor when (column, row) lies in the window; otherwise nothing.
  void PlaceCursor(uint8_t column, uint8_t row);

  // "converting file: N%" and a line end at column 1 of `row`. A figure that
  // would not change the screen is not written again, and figures that the
  // next one covers are written at most every few milliseconds: what the
  // screen shows after any other output is the same. Without a cursor
  // position, a figure is written as its own line only when its text changed.
  void ShowProgress(uint8_t row, int32_t percent);

  // Writes what is buffered and gives the terminal its own mode back.
  void Release();

  // What the break key does before the program ends: the keys typed ahead are
  // discarded and "^C" and a line end written, once.
  void AcknowledgeBreak();


 private:
  void CheckBreak();
  [[noreturn]] void ActOnBreak();
  void Append(std::string_view text);
  void Flush();
  std::optional<uint8_t> NextKeyByte(int waitMilliseconds);
  void QueryCursorPosition();
  void WriteFigure(uint8_t row, int32_t percent);
  void WriteHeldFigure();
  void KeepTypedAhead(std::string_view keys);

  int terminalFd_ = -1;
  int outputFd_ = 2;
  int keyFd_ = 0;
  bool keysFromTerminal_ = false;
  bool keysExhausted_ = false;
  std::optional<CursorModel> model_;
  std::string pending_;
  std::deque<uint8_t> typedAhead_;
  std::optional<uint8_t> scanCodeDue_;
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kFigureInterval = std::chrono::milliseconds(20);
  struct Figure {
    uint8_t row;
    int32_t percent;
  };
  std::optional<int32_t> lastProgress_;
  std::optional<Figure> heldFigure_;  // shown, not yet written
  Clock::time_point lastFigureTime_{};
  bool wroteSinceProgress_ = true;
  bool brokeOff_ = false;
};

}  // namespace c64
