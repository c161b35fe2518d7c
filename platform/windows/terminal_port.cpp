// The terminal port on Windows: the console window the process is attached
// to (CONOUT$), written as characters and placed through the console API;
// without one, standard error. Keys come from the console input when the
// standard input is the console, otherwise from the standard input's bytes.
#include "ports/terminal_port.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "platform/windows/interrupts.h"
#include "platform/windows/pipe_reader.h"
#include "platform/windows/wide_text.h"
#include "ports/error_numbers.h"

namespace c64::windows {

namespace {

// The modes to give back, for the control handler as well.
std::atomic<HANDLE> gConsoleInput{nullptr};
std::atomic<HANDLE> gConsoleOutput{nullptr};
DWORD gSavedInputMode = 0;
DWORD gSavedOutputMode = 0;

void RestoreConsoleModes() {
  if (const HANDLE input = gConsoleInput.exchange(nullptr)) {
    ::SetConsoleMode(input, gSavedInputMode);
  }
  if (const HANDLE output = gConsoleOutput.exchange(nullptr)) {
    ::SetConsoleMode(output, gSavedOutputMode);
  }
}

// WriteConsoleW takes a limited amount at once.
constexpr size_t kConsoleChunk = 8192;

bool IsModifierKey(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// The PC scan code of a key without a character, as DOS reports it: F11 and
// F12 have their own extended codes there.
uint8_t DosScanCode(WORD scanCode) {
  constexpr WORD kWindowsF11 = 0x57;
  constexpr WORD kWindowsF12 = 0x58;
  if (scanCode == kWindowsF11) return kScanF11;
  if (scanCode == kWindowsF12) return kScanF12;
  return static_cast<uint8_t>(scanCode);
}

class WindowsTerminalPort final : public TerminalPort {
 public:
  WindowsTerminalPort() {
    windows::CatchInterrupts(RestoreConsoleModes);
    const HANDLE output =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (output != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(output, &info)) {
      console_ = output;
      if (::GetConsoleMode(output, &gSavedOutputMode)) {
        // The classic console: control characters act, and a character in
        // the last column moves the cursor on at once.
        ::SetConsoleMode(output, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
        gConsoleOutput = output;
      }
    } else if (output != INVALID_HANDLE_VALUE) {
      ::CloseHandle(output);
    }
    keys_ = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD inputMode = 0;
    keysFromConsole_ = console_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(keys_, &inputMode);
    if (!keysFromConsole_ && ::GetFileType(keys_) == FILE_TYPE_PIPE) {
      pipedKeys_ = std::make_unique<windows::PipeReader>(keys_);
    }
    if (console_ != INVALID_HANDLE_VALUE) {
      // The console's input is in the run's mode whether or not the keys
      // come from it: no line input and no echo, so that nothing typed shows;
      // Ctrl-C stays with the control handler.
      consoleInput_ =
          ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
      if (consoleInput_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(consoleInput_, &inputMode)) {
        gSavedInputMode = inputMode;
        ::SetConsoleMode(consoleInput_,
                         (inputMode | ENABLE_PROCESSED_INPUT) &
                             ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
        gConsoleInput = consoleInput_;
      }
    }
  }

  ~WindowsTerminalPort() override {
    RestoreConsoleModes();
    if (console_ != INVALID_HANDLE_VALUE) ::CloseHandle(console_);
    if (consoleInput_ != INVALID_HANDLE_VALUE) ::CloseHandle(consoleInput_);
  }

  ConsoleMode Mode() const override {
    return console_ != INVALID_HANDLE_VALUE ? ConsoleMode::PlacedTerminal : ConsoleMode::NoTerminal;
  }

  WindowSize Window() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!Info(info)) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
  }

  std::optional<ScreenPosition> DirectCursor() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!Info(info)) return std::nullopt;
    const SMALL_RECT& window = info.srWindow;
    const int column = std::clamp<int>(info.dwCursorPosition.X, window.Left, window.Right);
    const int row = std::clamp<int>(info.dwCursorPosition.Y, window.Top, window.Bottom);
    return ScreenPosition{column - window.Left + 1, row - window.Top + 1};
  }

  // The console API tells the cursor; nothing is asked in band.
  void RequestCursorReport() override {}
  std::string ReadTerminal(std::chrono::milliseconds) override { return {}; }

  void Write(std::string_view text) override { pending_ += text; }

  void EndWrappedRow() override {
    // After a character in the last column a console as wide as its window
    // has wrapped already; a wider one has not, and before a wide character
    // that does not fit in the last column no console has.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (Info(info) && info.dwCursorPosition.X != info.srWindow.Left) pending_ += "\r\n";
  }

  void PlaceCursor(ScreenPosition position) override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!Info(info)) return;
    ::SetConsoleCursorPosition(console_,
                               {static_cast<SHORT>(info.srWindow.Left + position.column - 1),
                                static_cast<SHORT>(info.srWindow.Top + position.row - 1)});
  }

  void ClearToRowEnd() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!Info(info)) return;
    const int count = info.srWindow.Right - info.dwCursorPosition.X + 1;
    if (count <= 0) return;
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(console_, L' ', static_cast<DWORD>(count), info.dwCursorPosition,
                                  &done);
    ::FillConsoleOutputAttribute(console_, info.wAttributes, static_cast<DWORD>(count),
                                 info.dwCursorPosition, &done);
  }

  void Flush() override {
    if (pending_.empty()) return;
    if (console_ != INVALID_HANDLE_VALUE) {
      const std::wstring wide = windows::WideFromNarrow(pending_);
      for (size_t at = 0; at < wide.size();) {
        size_t count = std::min(kConsoleChunk, wide.size() - at);
        // Never split a surrogate pair between two writes.
        if (at + count < wide.size() && wide[at + count - 1] >= 0xD800 &&
            wide[at + count - 1] <= 0xDBFF) {
          --count;
        }
        DWORD wrote = 0;
        if (!::WriteConsoleW(console_, wide.data() + at, static_cast<DWORD>(count), &wrote,
                             nullptr) ||
            wrote == 0) {
          break;  // console writes never fail the program
        }
        at += wrote;
      }
    } else {
      const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
      for (std::string_view rest = pending_; !rest.empty();) {
        DWORD wrote = 0;
        if (!::WriteFile(error, rest.data(),
                         static_cast<DWORD>(std::min<size_t>(rest.size(), 1u << 30)), &wrote,
                         nullptr) ||
            wrote == 0) {
          break;
        }
        rest.remove_prefix(wrote);
      }
    }
    pending_.clear();
  }

  bool KeysFromTerminal() const override { return keysFromConsole_; }

  KeyInput ReadKey(std::optional<std::chrono::milliseconds> wait) override {
    return keysFromConsole_ ? ReadConsoleKey(wait) : ReadInputByte(wait);
  }

  void DiscardTypedAhead() override {
    repeatsLeft_ = 0;
    if (consoleInput_ != INVALID_HANDLE_VALUE) ::FlushConsoleInputBuffer(consoleInput_);
  }

  void Restore() override {
    Flush();
    RestoreConsoleModes();
  }

  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::now();
  }

 private:
  bool Info(CONSOLE_SCREEN_BUFFER_INFO& info) {
    if (console_ == INVALID_HANDLE_VALUE) return false;
    Flush();  // positions are those after everything written so far
    return ::GetConsoleScreenBufferInfo(console_, &info) != 0;
  }

  static DWORD Milliseconds(std::optional<std::chrono::milliseconds> wait) {
    if (!wait) return INFINITE;
    return static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(wait->count(), 0));
  }

  // One key-down event: its character, or its scan code when it has none.
  KeyInput ReadConsoleKey(std::optional<std::chrono::milliseconds> wait) {
    if (repeatsLeft_ > 0) {
      --repeatsLeft_;
      return repeated_;
    }
    const HANDLE waits[] = {windows::BreakEvent(), keys_};
    const ULONGLONG start = ::GetTickCount64();
    const DWORD total = Milliseconds(wait);
    for (;;) {
      DWORD left = INFINITE;
      if (total != INFINITE) {
        const ULONGLONG passed = ::GetTickCount64() - start;
        if (passed >= total) return {KeyInput::Kind::TimedOut, 0};
        left = static_cast<DWORD>(total - passed);
      }
      const DWORD ready = ::WaitForMultipleObjects(2, waits, FALSE, left);
      if (ready == WAIT_OBJECT_0) {
        ::ResetEvent(waits[0]);
        return {KeyInput::Kind::Interrupted, 0};
      }
      if (ready == WAIT_TIMEOUT) return {KeyInput::Kind::TimedOut, 0};
      if (ready != WAIT_OBJECT_0 + 1) return {KeyInput::Kind::Ended, 0};
      INPUT_RECORD record{};
      DWORD got = 0;
      if (!::ReadConsoleInputW(keys_, &record, 1, &got)) return {KeyInput::Kind::Ended, 0};
      if (got == 0 || record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      if (!key.bKeyDown || IsModifierKey(key.wVirtualKeyCode)) continue;
      const auto character = static_cast<uint16_t>(key.uChar.UnicodeChar);
      // A character outside the BMP comes as two halves: one '?' for both.
      if (character >= 0xD800 && character <= 0xDBFF) continue;
      KeyInput input;
      if (character != 0) {
        input = {KeyInput::Kind::Byte,
                 character > 0x7F ? uint8_t{'?'} : static_cast<uint8_t>(character)};
      } else {
        input = {KeyInput::Kind::ScanCode, DosScanCode(key.wVirtualScanCode)};
      }
      if (key.wRepeatCount > 1) {
        repeated_ = input;
        repeatsLeft_ = key.wRepeatCount - 1;
      }
      return input;
    }
  }

  // The next byte of a standard input that is not the console.
  KeyInput ReadInputByte(std::optional<std::chrono::milliseconds> wait) {
    if (inputEnded_) return {KeyInput::Kind::Ended, 0};
    char byte = 0;
    size_t got = 0;
    DWORD error = 0;
    if (pipedKeys_) {
      switch (pipedKeys_->Read(&byte, 1, Milliseconds(wait), got, error)) {
        case windows::PipeReader::Outcome::BreakKey:
          return {KeyInput::Kind::Interrupted, 0};
        case windows::PipeReader::Outcome::TimedOut:
          return {KeyInput::Kind::TimedOut, 0};
        case windows::PipeReader::Outcome::Read:
          break;
      }
    } else {
      DWORD read = 0;
      if (!::ReadFile(keys_, &byte, 1, &read, nullptr)) error = ::GetLastError();
      got = read;
    }
    if (error != 0 || got == 0) {
      inputEnded_ = true;  // the end of the input, or an input that cannot be read
      return {KeyInput::Kind::Ended, 0};
    }
    return {KeyInput::Kind::Byte, static_cast<uint8_t>(byte)};
  }

  HANDLE console_ = INVALID_HANDLE_VALUE;
  HANDLE consoleInput_ = INVALID_HANDLE_VALUE;      // CONIN$, for its mode
  HANDLE keys_ = INVALID_HANDLE_VALUE;              // the standard input
  std::unique_ptr<windows::PipeReader> pipedKeys_;  // when it is a pipe
  bool keysFromConsole_ = false;
  bool inputEnded_ = false;
  std::string pending_;
  KeyInput repeated_;
  int repeatsLeft_ = 0;
};

}  // namespace

}  // namespace c64::windows

namespace c64 {

std::unique_ptr<TerminalPort> OpenTerminalPort() {
  return std::make_unique<windows::WindowsTerminalPort>();
}

}  // namespace c64
