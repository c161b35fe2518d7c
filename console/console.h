// The console: the controlling terminal when there is one, standard error
// when there is none (see ConsoleMode). Console operations never fail; the
// break key (Ctrl-C), whose flag the process port holds, is acted on at the
// next write or key read by throwing BreakKey.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/key_reader.h"
#include "console/progress_figures.h"
#include "console/screen_writer.h"
#include "ports/process.h"
#include "ports/terminal_port.h"

namespace c64 {

class Console {
 public:
  // Sets the console up on `port`: learns the window size and, for a
  // terminal, the cursor position. The break key's flag is read and cleared
  // on `process`, which must outlive the console.
  Console(std::unique_ptr<TerminalPort> port, ProcessPort& process);
  // Releases the console (see Release).
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  ConsoleMode Mode() const;
  // Whether names are shown to a terminal that takes UTF-8 (or to no terminal).
  bool ShowsUtf8() const { return port_->ShowsUtf8(); }

  // Console text is held until a key is read, the run ends, a buffer's worth
  // has gathered or kFlushInterval has passed at a line end: a million
  // messages are not a million writes, and the screen still keeps up.
  static constexpr size_t kFlushBytes = 64 * 1024;
  static constexpr std::chrono::milliseconds kFlushInterval{20};

  void Write(std::string_view text);
  void WriteChar(uint8_t byte) { Write(std::string_view(reinterpret_cast<char*>(&byte), 1)); }
  void WriteLineEnd();
  // Clears the rest of the cursor's row (see ScreenWriter::ClearToRowEnd).
  void ClearToRowEnd();

  // Waits for one key and shows nothing. A key that sends an escape sequence
  // gives 0, and the next read gives its scan code. At the end of a piped
  // standard input every read gives 0.
  uint8_t ReadKey();
  // Keys typed on the terminal before now cannot answer what is asked next:
  // they are discarded (keys piped in are kept).
  void DiscardTypedAhead();

  // Row of the cursor counted from 1; 0 when the cursor position is unknown.
  int CursorRow() const { return screen_.CursorRow(); }
  // Moves the cursor when (column, row) lies in the window; otherwise nothing
  // (a row computed above the top is below 1).
  void PlaceCursor(int column, int row);

  // `figure` (the progress text) and a line end at column 1 of `row`, for as
  // long as no other output comes; see ProgressFigures.
  void ShowProgress(int row, std::string_view figure);
  // A conversion's figures end: the last one is written (without a terminal
  // it waits until then).
  void EndProgress();

  // The input is read from the terminal itself: from here on the terminal
  // has its own mode (typed lines echo, Ctrl-D ends them), and the console
  // writes text as it comes, below what it wrote so far, without placement,
  // as the typed lines move the cursor. No key is read after it.
  void LendTerminalForInput();

  // Writes what is buffered, leaves the cursor below the run's text (see
  // ScreenWriter::LeaveCursorBelowText) and gives the terminal its own mode
  // back.
  void Release();

  // What the break key does before the program ends: the keys typed ahead are
  // discarded and "^C" and a line end written, once.
  void AcknowledgeBreak();

  // Writes out the text held so far: before a file operation that may wait,
  // nothing shown waits unseen behind the input.
  void FlushHeld();

 private:
  void CheckBreak();
  [[noreturn]] void ActOnBreak();
  void BeforeOutput();
  void FollowScreenChanges();
  void FlushNowAndThen();

  std::unique_ptr<TerminalPort> port_;
  ProcessPort& process_;
  ScreenWriter screen_;
  ProgressFigures figures_;
  KeyReader keys_;
  // A cursor answer that may still come, and what came of it so far when
  // keys are not read from the terminal.
  std::optional<std::chrono::steady_clock::time_point> lateAnswerAskedAt_;
  std::string lateAnswerStart_;
  size_t unflushedBytes_ = 0;
  std::chrono::steady_clock::time_point lastFlush_{};
  bool brokeOff_ = false;
  bool released_ = false;
};

}  // namespace c64
