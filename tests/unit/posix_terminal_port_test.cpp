// The POSIX terminal port's signal handling, in a child process of its own
// that has no controlling terminal (a new session), as under cron or CI;
// its reads, writes and waits over system calls a test scripts; and a
// controlling terminal of the test's own: its mode, the job's foreground,
// the window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/terminal_port.h"
#include "ports/terminal_port.h"

namespace c64 {
namespace {

// Runs `body` in a child in a new session; its exit status, or 128 + signal.
template <typename Body>
int InChildWithoutTerminal(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool HandlerIs(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  ::sigaction(signalNumber, nullptr, &action);
  return action.sa_handler == handler;
}

// Without a terminal too, the fatal signals are caught (so that the run's
// temporaries go), while the port is open and not after.
TEST(PosixTerminalPort, CatchesFatalSignalsWithoutATerminal) {
  const int fatal[] = {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGXFSZ, SIGUSR1};
  const int status = InChildWithoutTerminal([&] {
    std::unique_ptr<TerminalPort> port = OpenTerminalPort();
    if (port->Mode() != ConsoleMode::NoTerminal) return 10;
    for (const int signalNumber : fatal) {
      if (HandlerIs(signalNumber, SIG_DFL)) return 20 + signalNumber;
    }
    if (!HandlerIs(SIGPIPE, SIG_IGN)) return 11;
    port.reset();
    for (const int signalNumber : fatal) {
      if (!HandlerIs(signalNumber, SIG_DFL)) return 60 + signalNumber;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// The handler ends the process as the signal would have.
TEST(PosixTerminalPort, FatalSignalStillEndsTheProcess) {
  for (const int signalNumber : {SIGTERM, SIGHUP}) {
    const int status = InChildWithoutTerminal([&] {
      const std::unique_ptr<TerminalPort> port = OpenTerminalPort();
      ::raise(signalNumber);
      return 0;
    });
    EXPECT_EQ(status, 128 + signalNumber);
  }
}

// A signal ignored when the program started stays ignored, and Ctrl-C only
// sets the break flag.
TEST(PosixTerminalPort, IgnoredSignalsStayIgnored) {
  const int status = InChildWithoutTerminal([] {
    ::signal(SIGHUP, SIG_IGN);
    const std::unique_ptr<TerminalPort> port = OpenTerminalPort();
    if (!HandlerIs(SIGHUP, SIG_IGN)) return 1;
    ::raise(SIGINT);
    return 0;
  });
  EXPECT_EQ(status, 0);
}

// The port without a terminal (/dev/tty cannot be opened), over calls that
// answer as each test scripts them: a number of bytes taken or a byte read
// (>= 0), or a failure (-errno); once a script runs out, every byte is taken
// and every wait is over at once.
class ScriptedCalls final : public posix::SystemCalls {
 public:
  static constexpr int kEnd = 256;  // a read at the end of the input

  std::deque<int> writes;
  std::deque<int> reads;
  std::deque<int> polls;
  std::string written;  // what reached standard error

  int Open(const char*, int, mode_t) override {
    errno = ENXIO;
    return -1;
  }
  int Isatty(int) override { return 0; }
  ssize_t Write(int fd, const void* bytes, size_t count) override {
    if (fd != STDERR_FILENO) return SystemCalls::Write(fd, bytes, count);
    const int next = Next(writes, static_cast<int>(count));
    if (next < 0) return Failed(next);
    const size_t taken = std::min(count, static_cast<size_t>(next));
    written.append(static_cast<const char*>(bytes), taken);
    return static_cast<ssize_t>(taken);
  }
  ssize_t Read(int, void* bytes, size_t) override {
    const int next = Next(reads, kEnd);
    if (next < 0) return Failed(next);
    if (next == kEnd) return 0;
    *static_cast<uint8_t*>(bytes) = static_cast<uint8_t>(next);
    return 1;
  }
  int Poll(struct pollfd* fds, nfds_t, int) override {
    const int next = Next(polls, 1);
    if (next < 0) return static_cast<int>(Failed(next));
    fds[0].revents = next > 0 ? fds[0].events : 0;
    return next;
  }

 private:
  static int Next(std::deque<int>& script, int otherwise) {
    if (script.empty()) return otherwise;
    const int next = script.front();
    script.pop_front();
    return next;
  }
  static ssize_t Failed(int negativeErrno) {
    errno = -negativeErrno;
    return -1;
  }
};

// Console text reaches the output whole however the system takes it, signals
// cutting in included; a write that fails drops the rest, as console text
// never fails the run, and never waits for ever.
TEST(PosixTerminalPort, WritesCarryOnAfterShortAndInterruptedWrites) {
  struct Case {
    const char* what;
    std::deque<int> writes;
    const char* reaches;
  };
  const Case cases[] = {
      {"at once", {}, "converting file: 100%"},
      {"in pieces", {3, 1, 5}, "converting file: 100%"},
      {"signals between them", {-EINTR, 4, -EINTR, -EINTR, 2}, "converting file: 100%"},
      {"a closed pipe", {-EPIPE}, ""},
      {"an error after a piece", {11, -EIO}, "converting "},
      {"nothing taken", {6, 0}, "conver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedCalls calls;
    calls.writes = c.writes;
    const std::unique_ptr<TerminalPort> port = posix::OpenTerminalPort(calls);
    ASSERT_EQ(port->Mode(), ConsoleMode::NoTerminal);
    port->Write("converting file: 100%");
    port->Flush();
    EXPECT_EQ(calls.written, c.reaches);
  }
}

// A key read: a signal ends the wait as Interrupted (the break key may have
// been pressed), an input that its writer made non-blocking is waited for,
// and only its end or an error is the end of the keys.
TEST(PosixTerminalPort, KeyReadsAsTheSystemAnswers) {
  using Kind = KeyInput::Kind;
  constexpr std::optional<std::chrono::milliseconds> kForever;
  constexpr std::optional<std::chrono::milliseconds> kAWhile = std::chrono::milliseconds(50);
  struct Case {
    const char* what;
    std::optional<std::chrono::milliseconds> wait;
    std::deque<int> polls;
    std::deque<int> reads;
    KeyInput expected;
  };
  const Case cases[] = {
      {"a key", kForever, {}, {'y'}, {Kind::Byte, 'y'}},
      {"a key in time", kAWhile, {1}, {'n'}, {Kind::Byte, 'n'}},
      {"the end of the input", kForever, {}, {ScriptedCalls::kEnd}, {Kind::Ended, 0}},
      {"a read error", kForever, {}, {-EIO}, {Kind::Ended, 0}},
      {"a signal during the read", kForever, {}, {-EINTR}, {Kind::Interrupted, 0}},
      {"a signal during the wait", kAWhile, {-EINTR}, {'y'}, {Kind::Interrupted, 0}},
      {"no key in time", kAWhile, {0}, {'y'}, {Kind::TimedOut, 0}},
      {"non-blocking, then a key", kForever, {1}, {-EAGAIN, 'y'}, {Kind::Byte, 'y'}},
      {"non-blocking, then a signal", kForever, {-EINTR}, {-EAGAIN}, {Kind::Interrupted, 0}},
      {"non-blocking, no key in time", kAWhile, {1, 0}, {-EAGAIN}, {Kind::TimedOut, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedCalls calls;
    calls.polls = c.polls;
    calls.reads = c.reads;
    const std::unique_ptr<TerminalPort> port = posix::OpenTerminalPort(calls);
    EXPECT_EQ(port->ReadKey(c.wait), c.expected);
  }
}

// A controlling terminal of the test's own, descriptor kTty: the mode it
// had, the process group in its foreground and what a stop for reading in
// the background (kill SIGTTIN) does to it, its window; each key read is
// 'y'. The calls on its mode are logged, "run mode" for the run's (no line
// input, no echo, Ctrl-C a signal, no output processing, one key at a time),
// "saved mode" for the one it had; and "kill", "flush" (typed keys
// discarded).
class TtyCalls final : public posix::SystemCalls {
 public:
  static constexpr int kTty = 900;  // never one of the test's own descriptors
  static constexpr pid_t kOurGroup = 4242;

  pid_t foregroundGroup = kOurGroup;
  int killsToTheForeground = 0;  // the kill after which the job is in the foreground; 0 none
  int killError = 0;             // errno of every kill, when it fails
  int setError = 0;              // errno of every tcsetattr, when it fails
  bool ttinIgnored = false;
  int windowError = 0;
  struct winsize window {};
  std::vector<std::string> log;
  std::string written;

  static termios Saved() {
    termios mode{};
    mode.c_lflag = ICANON | ECHO | ISIG;
    mode.c_iflag = ICRNL;
    mode.c_oflag = OPOST;
    return mode;
  }

  int Open(const char* path, int, mode_t) override {
    if (std::string_view(path) == "/dev/tty") return kTty;
    errno = ENOENT;
    return -1;
  }
  int Close(int fd) override { return fd == kTty ? 0 : SystemCalls::Close(fd); }
  int Isatty(int) override { return 1; }
  int Tcgetattr(int, termios* mode) override {
    *mode = Saved();
    return 0;
  }
  int Tcsetattr(int fd, int, const termios* mode) override {
    const termios saved = Saved();
    const bool isSaved = mode->c_lflag == saved.c_lflag && mode->c_iflag == saved.c_iflag &&
                         mode->c_oflag == saved.c_oflag;
    const bool isRun = (mode->c_lflag & (ICANON | ECHO)) == 0 && (mode->c_lflag & ISIG) != 0 &&
                       (mode->c_iflag & ICRNL) == 0 && (mode->c_oflag & OPOST) == 0 &&
                       mode->c_cc[VMIN] == 1 && mode->c_cc[VTIME] == 0;
    log.push_back(fd != kTty ? "another descriptor"
                  : isSaved  ? "saved mode"
                  : isRun    ? "run mode"
                             : "another mode");
    return Failed(setError);
  }
  int Tcflush(int, int queue) override {
    log.push_back(queue == TCIFLUSH ? "flush" : "another flush");
    return 0;
  }
  pid_t Tcgetpgrp(int) override { return foregroundGroup; }
  pid_t Getpgrp() override { return kOurGroup; }
  int Kill(pid_t process, int signalNumber) override {
    log.push_back(process == 0 && signalNumber == SIGTTIN ? "kill" : "another kill");
    if (++kills_ == killsToTheForeground) foregroundGroup = kOurGroup;
    return Failed(killError);
  }
  int Sigaction(int signalNumber, const struct sigaction* action, struct sigaction* old) override {
    if (signalNumber != SIGTTIN) return SystemCalls::Sigaction(signalNumber, action, old);
    if (old != nullptr) old->sa_handler = ttinIgnored ? SIG_IGN : SIG_DFL;
    return 0;
  }
  int GetWindowSize(int, struct winsize* size) override {
    if (windowError != 0) return Failed(windowError);
    *size = window;
    return 0;
  }
  ssize_t Write(int fd, const void* bytes, size_t count) override {
    if (fd != kTty) return SystemCalls::Write(fd, bytes, count);
    written.append(static_cast<const char*>(bytes), count);
    return static_cast<ssize_t>(count);
  }
  ssize_t Read(int, void* bytes, size_t) override {
    *static_cast<uint8_t*>(bytes) = 'y';
    return 1;
  }
  int Poll(struct pollfd* fds, nfds_t, int) override {
    fds[0].revents = fds[0].events;
    return 1;
  }

 private:
  static int Failed(int err) {
    if (err == 0) return 0;
    errno = err;
    return -1;
  }
  int kills_ = 0;
};

// In the foreground the run's mode goes on the terminal and the mode it had
// comes back at the end, also where the system refused the run's mode (the
// run goes on, as text); a background job leaves the mode alone until a key
// is read, then stops itself as a read in the background would, until the
// shell brings it to the foreground: a stop that cannot be made (kill
// refused) is tried a few times, then the key is read as the system allows.
TEST(PosixTerminalPort, TheTerminalsModeInTheForegroundAndFromTheBackground) {
  struct Case {
    const char* what;
    bool foreground;
    int killsToTheForeground;
    int killError;
    int setError;
    bool ttinIgnored;
    std::vector<std::string> log;
  };
  const std::vector<std::string> eightKills(8, "kill");
  const Case cases[] = {
      {"in the foreground", true, 0, 0, 0, false, {"run mode", "flush", "saved mode"}},
      {"the run's mode refused", true, 0, 0, EIO, false, {"run mode", "flush", "saved mode"}},
      {"brought to the foreground after a stop",
       false,
       1,
       0,
       0,
       false,
       {"kill", "run mode", "saved mode"}},
      {"after the third stop",
       false,
       3,
       0,
       0,
       false,
       {"kill", "kill", "kill", "run mode", "saved mode"}},
      {"the stop refused", false, 0, EPERM, 0, false, eightKills},
      {"never brought to the foreground", false, 0, 0, 0, false, eightKills},
      {"reads in the background ignored", false, 0, 0, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TtyCalls calls;
    calls.foregroundGroup = c.foreground ? TtyCalls::kOurGroup : TtyCalls::kOurGroup + 1;
    calls.killsToTheForeground = c.killsToTheForeground;
    calls.killError = c.killError;
    calls.setError = c.setError;
    calls.ttinIgnored = c.ttinIgnored;
    std::unique_ptr<TerminalPort> port = posix::OpenTerminalPort(calls);
    EXPECT_NE(port->Mode(), ConsoleMode::NoTerminal);
    port->Write("converting file: 100%");
    port->Flush();
    EXPECT_EQ(port->ReadKey(std::nullopt), (KeyInput{KeyInput::Kind::Byte, 'y'}));
    port->DiscardTypedAhead();
    port.reset();
    EXPECT_EQ(calls.log, c.log);
    EXPECT_EQ(calls.written, "converting file: 100%");
  }
}

// The window as the terminal reports it; what it cannot tell stays 80 by 25.
TEST(PosixTerminalPort, TheWindowAsTheTerminalTellsIt) {
  struct Case {
    const char* what;
    unsigned short columns;
    unsigned short rows;
    int error;
    WindowSize window;
  };
  const Case cases[] = {
      {"told", 132, 43, 0, {132, 43}},
      {"no columns told", 0, 30, 0, {80, 30}},
      {"no rows told", 100, 0, 0, {100, 25}},
      {"the call fails", 132, 43, ENOTTY, {80, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TtyCalls calls;
    calls.window.ws_col = c.columns;
    calls.window.ws_row = c.rows;
    calls.windowError = c.error;
    const std::unique_ptr<TerminalPort> port = posix::OpenTerminalPort(calls);
    const WindowSize window = port->Window();
    EXPECT_EQ(window.columns, c.window.columns);
    EXPECT_EQ(window.rows, c.window.rows);
  }
}

}  // namespace
}  // namespace c64
