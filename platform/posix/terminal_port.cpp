// The terminal port on POSIX: the controlling terminal (/dev/tty) in the
// run's mode, or, without one, standard error for text and standard input
// for keys. Both catch the run's signals for as long as they are open.
#include "platform/posix/terminal_port.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/posix/signal_guard.h"
#include "platform/posix/system_calls.h"
#include "ports/error_numbers.h"

namespace c64::posix {

namespace {

// Writes `bytes` whole, waiting as the output asks, until the break key is
// pressed: from then on (`breaking` stays set) only what the output takes
// at once is written, so that a pipe nobody reads cannot hold up the end of
// the run. Console writes never fail the program.
void WriteAll(SystemCalls& calls, int fd, std::string_view bytes, bool& breaking) {
  while (!bytes.empty()) {
    size_t count = bytes.size();
    if (breaking || SignalGuard::BreakRequested()) {
      breaking = true;
      struct pollfd ready {
        fd, POLLOUT, 0
      };
      if (calls.Poll(&ready, 1, 0) <= 0 || (ready.revents & POLLOUT) == 0) return;
      count = std::min<size_t>(count, PIPE_BUF);  // what a writable pipe takes without waiting
    }
    const ssize_t wrote = calls.Write(fd, bytes.data(), count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(wrote));
  }
}

int MillisecondsOf(std::chrono::milliseconds wait) {
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), 1 << 30));
}

// Text and keys over file descriptors; what both implementations share.
class DescriptorTerminal : public TerminalPort {
 public:
  DescriptorTerminal(SystemCalls& calls, int outputFd, int keyFd)
      : calls_(calls),
        outputFd_(outputFd),
        keyFd_(keyFd),
        keysFromTerminal_(calls.Isatty(keyFd) == 1),
        signals_(calls) {}

  WindowSize Window() override { return {}; }
  std::optional<ScreenPosition> DirectCursor() override { return std::nullopt; }
  void RequestCursorReport() override {}
  std::string ReadTerminal(std::chrono::milliseconds) override { return {}; }

  void Write(std::string_view text) override { pending_ += text; }
  void EndWrappedRow() override { pending_ += "\r\n"; }
  void PlaceCursor(ScreenPosition position) override {
    char sequence[32];
    std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", position.row, position.column);
    pending_ += sequence;
  }
  void ClearToRowEnd() override { pending_ += "\x1b[K"; }
  void Flush() override {
    WriteAll(calls_, outputFd_, pending_, breaking_);
    pending_.clear();
  }

  bool KeysFromTerminal() const override { return keysFromTerminal_; }
  KeyInput ReadKey(std::optional<std::chrono::milliseconds> wait) override {
    if (wait) {
      struct pollfd ready {
        keyFd_, POLLIN, 0
      };
      const int polled = calls_.Poll(&ready, 1, MillisecondsOf(*wait));
      if (polled < 0 && errno == EINTR) return {KeyInput::Kind::Interrupted, 0};
      if (polled == 0) return {KeyInput::Kind::TimedOut, 0};
      // An error or a hang-up: the read below tells which.
    }
    for (;;) {
      uint8_t byte = 0;
      const ssize_t got = calls_.Read(keyFd_, &byte, 1);
      if (got == 1) return {KeyInput::Kind::Byte, byte};
      if (got < 0 && errno == EINTR) return {KeyInput::Kind::Interrupted, 0};
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A non-blocking input (its writer set it so) has no key yet: wait
        // for one rather than take it for the end.
        struct pollfd ready {
          keyFd_, POLLIN, 0
        };
        const int polled = calls_.Poll(&ready, 1, wait ? MillisecondsOf(*wait) : -1);
        if (polled < 0 && errno == EINTR) return {KeyInput::Kind::Interrupted, 0};
        if (polled == 0) return {KeyInput::Kind::TimedOut, 0};
        if (polled > 0) continue;
      }
      return {KeyInput::Kind::Ended, 0};
    }
  }
  void DiscardTypedAhead() override {}
  void Restore() override {}

  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::now();
  }

 protected:
  SystemCalls& calls_;
  int outputFd_;
  int keyFd_;
  bool keysFromTerminal_;
  std::string pending_;
  bool breaking_ = false;  // the break key was pressed: writes no longer wait
  SignalGuard signals_;
};

// No controlling terminal: console text to standard error, keys from
// standard input.
class NoTerminal final : public DescriptorTerminal {
 public:
  explicit NoTerminal(SystemCalls& calls)
      : DescriptorTerminal(calls, STDERR_FILENO, STDIN_FILENO) {}
  ConsoleMode Mode() const override { return ConsoleMode::NoTerminal; }
};

// Whether the user's locale (LC_ALL, else LC_CTYPE, else LANG, as the C
// library takes them) names the UTF-8 character set. Read from its name, as
// a static program cannot load the locale itself; unset, it is the POSIX
// locale, whose character set is ASCII.
bool LocaleIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string name(value);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
  }
  return false;
}

// TERM unset, empty or "dumb": a terminal that knows no escape sequence, so
// it is neither asked where its cursor is nor sent a placement.
bool TerminalTakesPlainTextOnly() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::string_view(term) == "dumb";
}

// The controlling terminal, opened as /dev/tty. A terminal that takes plain
// text only is written as text comes, its keys still read one by one. In the
// foreground it owns
// the terminal's mode: non-canonical without echo for the run, the previous
// mode back at the end. A background job (its process group is not the
// terminal's foreground group) leaves the mode alone and is written to as
// text; a key read then waits, stopped as the shell arranges, until the job
// is brought to the foreground, and takes the run's mode there, so that the
// key is read alone and unechoed.
class TtyTerminal final : public DescriptorTerminal {
 public:
  TtyTerminal(SystemCalls& calls, int fd, const termios& mode, bool plainText)
      : DescriptorTerminal(calls, fd, calls.Isatty(STDIN_FILENO) == 1 ? fd : STDIN_FILENO),
        fd_(fd),
        foreground_(InForeground()),
        plainText_(plainText) {
    if (!foreground_) {
      signals_.WriteInTheBackground();
      return;
    }
    TakeRunMode(mode);
  }
  ~TtyTerminal() override {
    Restore();
    calls_.Close(fd_);
  }

  ConsoleMode Mode() const override {
    return foreground_ && !plainText_ ? ConsoleMode::PlacedTerminal : ConsoleMode::TextTerminal;
  }

  bool ScreenMayHaveChanged() const override { return SignalGuard::ScreenMayHaveChanged(); }
  bool ShowsUtf8() const override { return utf8_; }

  KeyInput ReadKey(std::optional<std::chrono::milliseconds> wait) override {
    if (!foreground_ && !runModeTaken_ && keyFd_ == fd_) WaitForTheForeground();
    return DescriptorTerminal::ReadKey(wait);
  }

  WindowSize Window() override {
    struct winsize size {};
    WindowSize window;
    if (calls_.GetWindowSize(fd_, &size) == 0) {
      if (size.ws_col > 0) window.columns = size.ws_col;
      if (size.ws_row > 0) window.rows = size.ws_row;
    }
    return window;
  }

  void RequestCursorReport() override {
    pending_ += "\x1b[6n";
    Flush();
  }

  std::string ReadTerminal(std::chrono::milliseconds wait) override {
    struct pollfd ready {
      fd_, POLLIN, 0
    };
    if (calls_.Poll(&ready, 1, MillisecondsOf(wait)) <= 0) return {};
    char chunk[256];
    const ssize_t got = calls_.Read(fd_, chunk, sizeof chunk);
    if (got <= 0) return {};
    return std::string(chunk, static_cast<size_t>(got));
  }

  void DiscardTypedAhead() override {
    if (foreground_) calls_.Tcflush(fd_, TCIFLUSH);
  }
  void LendForInput() override { signals_.RestoreTerminalMode(); }
  void Restore() override { signals_.RestoreTerminalMode(); }

 private:
  bool InForeground() const { return calls_.Tcgetpgrp(fd_) == calls_.Getpgrp(); }

  void TakeRunMode(const termios& mode) {
    termios runMode = mode;
    runMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    runMode.c_lflag |= ISIG;
    runMode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    runMode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // LF moves down and keeps the column
    runMode.c_cc[VMIN] = 1;
    runMode.c_cc[VTIME] = 0;
    signals_.GuardTerminalMode(fd_, mode, runMode);
    calls_.Tcsetattr(fd_, TCSANOW, &runMode);
    runModeTaken_ = true;
  }

  // Stops the job as a read in the background would, until the shell brings
  // it to the foreground, then takes the mode the shell handed over. A job
  // that cannot be stopped (SIGTTIN ignored, an orphaned process group) reads
  // as it is, as the system allows.
  void WaitForTheForeground() {
    struct sigaction current {};
    calls_.Sigaction(SIGTTIN, nullptr, &current);
    if (current.sa_handler == SIG_IGN) return;
    constexpr int kStopsTried = 8;  // a job that `bg` wakes is stopped again
    for (int tried = 0; !InForeground() && tried < kStopsTried; ++tried) calls_.Kill(0, SIGTTIN);
    termios mode{};
    if (!InForeground() || calls_.Tcgetattr(fd_, &mode) != 0) return;
    TakeRunMode(mode);
  }

  int fd_;
  bool foreground_;
  bool plainText_;  // a terminal that takes no escape sequence
  bool utf8_ = LocaleIsUtf8();
  bool runModeTaken_ = false;
};

}  // namespace

std::unique_ptr<TerminalPort> OpenTerminalPort(SystemCalls& calls) {
  const int fd = calls.Open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC, 0);
  termios mode{};
  if (fd >= 0 && calls.Tcgetattr(fd, &mode) == 0) {
    return std::make_unique<TtyTerminal>(calls, fd, mode, TerminalTakesPlainTextOnly());
  }
  if (fd >= 0) calls.Close(fd);
  return std::make_unique<NoTerminal>(calls);
}

}  // namespace c64::posix

namespace c64 {

std::unique_ptr<TerminalPort> OpenTerminalPort() {
  static posix::SystemCalls calls;
  return posix::OpenTerminalPort(calls);
}

}  // namespace c64
