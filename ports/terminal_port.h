// The terminal port: what the console needs from the system's terminal or
// console window, as small semantic calls. Console (console/console.h) keeps
// the cursor model, the progress throttling, the cursor query and the key
// decoding above it, so an implementation never parses or builds text for
// anything but its own terminal. The platform folder holds the
// implementations (a terminal, and standard error with standard input when
// there is none); tests hand in a fake.
//
// An implementation also owns what the run does to the terminal and to
// signals: it puts a terminal in the run's mode (no line input, no echo) when
// it opens and gives the previous mode back in Restore and on every fatal
// signal; the break key (Ctrl-C) only sets the break flag, which the run
// reads through the process port (ProcessPort::BreakRequested), and every fatal signal runs the
// cleanup handed down from above (ProcessPort::SetAbruptEndCleanup: the run's temporaries go)
// before the process ends, whatever the mode.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace c64 {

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

// How the console reaches the user during a run.
enum class ConsoleMode : uint8_t {
  // A terminal whose cursor position is known: the console keeps its own
  // model of the cursor, places the progress figure on its row, and leaves
  // the cursor below the run's text when the run ends.
  PlacedTerminal,
  // A terminal written to as text comes, as without a terminal: one that did
  // not tell where its cursor is, or the terminal of a program run as a
  // background job (its mode is left alone).
  TextTerminal,
  // No terminal: console text goes to the standard error stream.
  NoTerminal,
};

// Counts of columns and rows, as large as the terminal says.
struct WindowSize {
  int columns = 80;
  int rows = 25;
};

// A place on the screen, counted from 1 at the top-left corner of the window.
struct ScreenPosition {
  int column = 1;
  int row = 1;
  bool operator==(const ScreenPosition&) const = default;
};

// What one read from the key source gave.
struct KeyInput {
  enum class Kind : uint8_t {
    Byte,         // one byte of a key: a character, or a byte of its escape sequence
    ScanCode,     // a key without a character, reported by the console as its scan code
    TimedOut,     // nothing arrived within the wait
    Interrupted,  // a signal ended the wait: the break key may have been pressed
    Ended,        // the key source has ended (the end of a piped standard input)
  };
  Kind kind = Kind::Ended;
  uint8_t value = 0;  // the byte or the scan code
  bool operator==(const KeyInput&) const = default;
};

class TerminalPort {
 public:
  virtual ~TerminalPort() = default;

  // The most the console can do with what the port opened: PlacedTerminal
  // for a terminal in the foreground (in the run's mode from now until
  // Restore), TextTerminal for the terminal of a background job, NoTerminal.
  // The console steps down from PlacedTerminal to TextTerminal when it cannot
  // learn the cursor position.
  virtual ConsoleMode Mode() const = 0;

  // The window's size; 80 x 25 when the terminal gives none.
  virtual WindowSize Window() = 0;
  // True once the window was resized, or the program stopped (Ctrl-Z) and
  // continued, since the port opened: what the screen holds and where the
  // cursor stands may have changed behind the console's back.
  virtual bool ScreenMayHaveChanged() const { return false; }
  // Whether the terminal shows UTF-8 (as the user's locale says); false for
  // one of another character set, where bytes from 0x80 up mean who knows what.
  virtual bool ShowsUtf8() const { return true; }

  // The cursor position when the console can tell it directly (a console
  // API); nullopt where the terminal must be asked in band: the console then
  // calls RequestCursorReport and reads the answer with ReadTerminal.
  virtual std::optional<ScreenPosition> DirectCursor() = 0;
  // Asks the terminal to report its cursor position (ESC [ 6 n); the answer,
  // ESC [ row ; column R, arrives among the bytes the terminal sends.
  virtual void RequestCursorReport() = 0;
  // What the terminal itself sent (keys typed, answers to queries), waiting
  // at most `wait` for the first byte; empty when nothing came.
  virtual std::string ReadTerminal(std::chrono::milliseconds wait) = 0;

  // Output. Nothing need reach the screen before Flush.
  // Text as the console shows it: printable characters (UTF-8 as it is) and
  // BEL, BS, CR and LF, never another control byte.
  virtual void Write(std::string_view text) = 0;
  // After a character written into the last column, or with the cursor in
  // the last column before a wide character that does not fit there, in
  // PlacedTerminal mode: the cursor goes to column 1 of the next row,
  // scrolling on the last row, as the console does at once (a terminal that
  // defers the wrap needs CR LF; a console that wraps at once needs nothing
  // after a character in the last column).
  virtual void EndWrappedRow() = 0;
  // Moves the cursor; the console calls it only with a place in the window.
  virtual void PlaceCursor(ScreenPosition position) = 0;
  // Clears from the cursor to the end of its row; the cursor stays.
  virtual void ClearToRowEnd() = 0;
  virtual void Flush() = 0;

  // Keys. Whether they come from the terminal itself: only then are escape
  // sequences decoded, keys typed before the cursor answer kept, and a late
  // cursor answer looked for among them. Otherwise they come from the
  // standard input as bytes.
  virtual bool KeysFromTerminal() const = 0;
  // The next key input, waiting at most `wait` (forever when nullopt).
  virtual KeyInput ReadKey(std::optional<std::chrono::milliseconds> wait) = 0;
  // Discards the keys typed ahead and not yet read (the break key).
  virtual void DiscardTypedAhead() = 0;

  // Gives the terminal its own mode back for the rest of the run, as the
  // input is read from it: typed lines echo, Ctrl-D ends them. No key is
  // read after it.
  virtual void LendForInput() {}

  // Gives the terminal the mode it had before the run. Called once, last.
  virtual void Restore() = 0;

  virtual std::chrono::steady_clock::time_point Now() const = 0;
};

// The port for this run: the controlling terminal when there is one,
// otherwise standard error for text and standard input for keys. It catches
// the break key and the fatal signals until it is destroyed.
std::unique_ptr<TerminalPort> OpenTerminalPort();

}  // namespace c64
