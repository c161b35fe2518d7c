#include "common/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "common/names_numbers.h"
#include "common/stop.h"

namespace c64 {

namespace {

constexpr int kCursorAnswerMilliseconds = 500;
// Bytes of one key sequence arrive together; a lone Esc has nothing behind it.
constexpr int kKeySequenceMilliseconds = 50;
constexpr uint8_t kDefaultColumns = 80;
constexpr uint8_t kDefaultRows = 25;

// What the signal handlers need to give the terminal its mode back. Only
// async-signal-safe calls touch it there.
int gTerminalFd = -1;
bool gModeSaved = false;
struct termios gSavedMode {};
struct termios gRunMode {};

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL,  SIGXCPU, SIGXFSZ};

void RestoreTerminalMode() {
  if (gModeSaved) ::tcsetattr(gTerminalFd, TCSANOW, &gSavedMode);
}

void OnBreak(int) {
  RequestBreak();
}

void OnFatalSignal(int signalNumber) {
  RestoreTerminalMode();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void OnSuspend(int) {
  // Give the shell its mode while stopped, and take the run's mode back after.
  const int savedErrno = errno;
  RestoreTerminalMode();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &suspend, nullptr);
  ::signal(SIGTSTP, OnSuspend);
  if (gModeSaved) ::tcsetattr(gTerminalFd, TCSANOW, &gRunMode);
  errno = savedErrno;
}

// A signal ignored when the program started stays ignored (for example
// Ctrl-C of a program started in the background).
void Catch(int signalNumber, void (*handler)(int)) {
  struct sigaction previous {};
  ::sigaction(signalNumber, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a key read wakes up to act on Ctrl-C
  ::sigaction(signalNumber, &action, nullptr);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // console writes never fail the program
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
}

uint8_t ClampToByte(unsigned value, uint8_t fallback) {
  if (value == 0) return fallback;
  return static_cast<uint8_t>(std::min(value, 255u));
}

}  // namespace

Console::Console() {
  ::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, not the end
  Catch(SIGINT, OnBreak);

  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  struct termios mode {};
  if (fd >= 0 && ::tcgetattr(fd, &mode) == 0) {
    terminalFd_ = fd;
    outputFd_ = fd;
    gTerminalFd = fd;
    gSavedMode = mode;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_lflag |= ISIG;
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // LF moves down and keeps the column
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    gRunMode = mode;
    for (const int signalNumber : kFatalSignals) Catch(signalNumber, OnFatalSignal);
    Catch(SIGTSTP, OnSuspend);
    gModeSaved = true;
    ::tcsetattr(fd, TCSANOW, &gRunMode);
  } else if (fd >= 0) {
    ::close(fd);
  }
  const bool inputIsTerminal = ::isatty(0) == 1;
  keyFd_ = inputIsTerminal && terminalFd_ >= 0 ? terminalFd_ : 0;
  keysFromTerminal_ = ::isatty(keyFd_) == 1;
  if (terminalFd_ >= 0) QueryCursorPosition();
}

Console::~Console() {
  Release();
}

void Console::QueryCursorPosition() {
  struct winsize size {};
  uint8_t columns = kDefaultColumns;
  uint8_t rows = kDefaultRows;
  if (::ioctl(terminalFd_, TIOCGWINSZ, &size) == 0) {
    columns = ClampToByte(size.ws_col, kDefaultColumns);
    rows = ClampToByte(size.ws_row, kDefaultRows);
  }
  WriteAll(terminalFd_, "\x1b[6n");
  std::string received;
  int waitLeft = kCursorAnswerMilliseconds;
  constexpr int kSlice = 10;
  while (waitLeft > 0) {
    struct pollfd ready {
      terminalFd_, POLLIN, 0
    };
    const int polled = ::poll(&ready, 1, kSlice);
    waitLeft -= kSlice;
    if (polled <= 0) continue;
    char chunk[256];
    const ssize_t got = ::read(terminalFd_, chunk, sizeof chunk);
    if (got <= 0) continue;
    received.append(chunk, static_cast<size_t>(got));
    if (const auto report = FindCursorReport(received)) {
      KeepTypedAhead(report->typedAhead);
      const uint8_t row = ClampToByte(report->row, 1);
      const uint8_t column = ClampToByte(report->column, 1);
      model_.emplace(columns, rows, std::min(column, columns), std::min(row, rows));
      return;
    }
  }
  // No answer: the terminal is written to as text comes, without placement.
  KeepTypedAhead(received);
}

void Console::KeepTypedAhead(std::string_view keys) {
  // Keys typed on the terminal count only when the keys come from there.
  if (keyFd_ == terminalFd_) typedAhead_.assign(keys.begin(), keys.end());
}

void Console::CheckBreak() {
  if (BreakRequested()) ActOnBreak();
}

void Console::ActOnBreak() {
  AcknowledgeBreak();
  throw BreakKey{};
}

void Console::AcknowledgeBreak() {
  ClearBreak();
  if (brokeOff_) return;
  brokeOff_ = true;
  typedAhead_.clear();
  scanCodeDue_.reset();
  if (terminalFd_ >= 0) ::tcflush(terminalFd_, TCIFLUSH);
  WriteHeldFigure();
  Append("^C\r\n");
  Flush();
}

void Console::Append(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (model_) {
      model_->Put(byte, pending_);
    } else {
      pending_ += static_cast<char>(ShownByte(byte));
    }
  }
}

void Console::Flush() {
  WriteAll(outputFd_, pending_);
  pending_.clear();
}

void Console::Write(std::string_view text) {
  CheckBreak();
  WriteHeldFigure();
  Append(text);
  wroteSinceProgress_ = true;
}

void Console::WriteNumber(int64_t number) {
  Write(NumberToText(number));
}

void Console::WriteLineEnd() {
  Write("\r\n");
  Flush();
}

void Console::PlaceCursor(uint8_t column, uint8_t row) {
  CheckBreak();
  WriteHeldFigure();
  if (model_) model_->Place(column, row, pending_);
  wroteSinceProgress_ = true;
}

void Console::ShowProgress(uint8_t row, int32_t percent) {
  CheckBreak();
  if (model_ && model_->InWindow(1, row)) {
    // Each figure covers the one before it on its row (the figure never
    // shrinks), so only the last one before other output must be written,
    // and one every so often keeps the figure moving.
    heldFigure_ = Figure{row, percent};
    if (Clock::now() - lastFigureTime_ >= kFigureInterval) WriteHeldFigure();
    return;
  }
  WriteFigure(row, percent);
}

void Console::WriteHeldFigure() {
  if (!heldFigure_) return;
  const Figure figure = *heldFigure_;
  heldFigure_.reset();
  WriteFigure(figure.row, figure.percent);
}

void Console::WriteFigure(uint8_t row, int32_t percent) {
  // A figure is written again only where it would change what is shown: on
  // its row when other output came in between, or as a line of its own when
  // its text changed.
  const bool sameFigure = percent == lastProgress_;
  if (model_) {
    if (sameFigure && !wroteSinceProgress_ && model_->InWindow(1, row)) return;
    model_->Place(1, row, pending_);
  } else if (sameFigure) {
    return;
  }
  Append("converting file: ");
  Append(NumberToText(percent));
  Append("%\r\n");
  Flush();
  lastProgress_ = percent;
  wroteSinceProgress_ = false;
  lastFigureTime_ = Clock::now();
}

std::optional<uint8_t> Console::NextKeyByte(int waitMilliseconds) {
  if (!typedAhead_.empty()) {
    const uint8_t byte = typedAhead_.front();
    typedAhead_.pop_front();
    return byte;
  }
  if (keysExhausted_) return std::nullopt;
  for (;;) {
    if (waitMilliseconds >= 0) {
      struct pollfd ready {
        keyFd_, POLLIN, 0
      };
      const int polled = ::poll(&ready, 1, waitMilliseconds);
      if (polled < 0 && errno == EINTR) {
        CheckBreak();
        continue;
      }
      if (polled <= 0) return std::nullopt;
    }
    uint8_t byte = 0;
    const ssize_t got = ::read(keyFd_, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) {
      CheckBreak();
      continue;
    }
    keysExhausted_ = true;  // end of input, or an input that cannot be read
    return std::nullopt;
  }
}

uint8_t Console::ReadKey() {
  CheckBreak();
  WriteHeldFigure();
  Flush();
  if (scanCodeDue_) {
    const uint8_t code = *scanCodeDue_;
    scanCodeDue_.reset();
    return code;
  }
  const std::optional<uint8_t> key = NextKeyByte(-1);
  if (!key) return 0;
  if (*key == kCtrlC) ActOnBreak();
  if (*key != kEscape || !keysFromTerminal_) return *key;

  std::string sequence;
  while (!IsCompleteKeySequence(sequence)) {
    const std::optional<uint8_t> next = NextKeyByte(kKeySequenceMilliseconds);
    if (!next) break;
    sequence += static_cast<char>(*next);
  }
  if (sequence.empty()) return kEscape;
  scanCodeDue_ = ScanCodeOf(sequence);
  return 0;
}

void Console::Release() {
  WriteHeldFigure();
  Flush();
  if (gModeSaved) {
    RestoreTerminalMode();
    gModeSaved = false;
  }
}

}  // namespace c64
