// The POSIX terminal port's signal handling, in a child process of its own
// that has no controlling terminal (a new session), as under cron or CI.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
}  // namespace c64
