// The POSIX terminal port's signal handling, in a child process of its own
// that has no controlling terminal (a new session), as under cron or CI;
// and its reads, writes and waits over system calls a test scripts.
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

}  // namespace
}  // namespace c64
