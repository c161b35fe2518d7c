#include "platform/posix/signal_guard.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix/file_system.h"
#include "ports/error_numbers.h"
#include "ports/process.h"

namespace c64::posix {

namespace {

// What the handlers need to give the terminal its mode back. Only
// async-signal-safe calls touch it there.
volatile sig_atomic_t gTerminalFd = -1;
volatile sig_atomic_t gRunModeOn = 0;      // the terminal is in the run's mode
volatile sig_atomic_t gRunModeWanted = 0;  // the run's mode belongs on it in the foreground
volatile sig_atomic_t gScreenChanged = 0;  // a resize, or a stop and a continue
struct termios gSavedMode {};
struct termios gRunMode {};

// Lock-free, so that the handler may set it. A file operation that a signal
// interrupted while it waited (on a pipe, say) ends the run with the break
// key when the flag is set, so that Ctrl-C is never left waiting.
std::atomic<bool> gBreakRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Signals whose default action ends the process, besides the real-time
// signals (SIGRTMIN to SIGRTMAX, all of which end it too).
// SIGXFSZ is not among them: ignored, a write past the file-size limit fails
// with EFBIG and ends in the stop 101 as a full disk does.
constexpr int kFatalSignals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGABRT, SIGSEGV,   SIGBUS,  SIGFPE, SIGILL,
    SIGXCPU,   SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#if defined(SIGPOLL) && (!defined(SIGIO) || SIGPOLL != SIGIO)
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

bool InForeground(int fd) {
  return ::tcgetpgrp(fd) == ::getpgrp();
}

void GiveModeBack() {
  if (gRunModeOn == 0) return;
  ::tcsetattr(gTerminalFd, TCSANOW, &gSavedMode);
  gRunModeOn = 0;
}

// Lock-free, so that a signal handler may read it.
std::atomic<AbruptEndCleanup> gAbruptEndCleanup{nullptr};
static_assert(std::atomic<AbruptEndCleanup>::is_always_lock_free);

void OnBreak(int) {
  gBreakRequested.store(true);
}

void OnResize(int) {
  gScreenChanged = 1;
}

// Runs with every other signal blocked (see SignalGuard::Catch): no Ctrl-Z
// stops the process in the middle of it, no continue (a hangup sends SIGHUP
// and SIGCONT together) puts the run's mode back on the terminal after it was
// given back, and a background job's terminal call is not stopped by SIGTTOU.
// The temporaries go first, before any call on the terminal.
void OnFatalSignal(int signalNumber) {
  if (const AbruptEndCleanup cleanup = gAbruptEndCleanup.load()) cleanup(&RemoveFileFromSignal);
  GiveModeBack();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(signalNumber, &byDefault, nullptr);
  ::raise(signalNumber);  // delivered when the handler returns
}

// After every continue (from Ctrl-Z, `kill -STOP` or a stop for reading in
// the background; `fg` or `bg`) the shell may have left its own mode on the
// terminal: in the foreground the run's mode goes back on before the next key
// is read, which the signal interrupts; in the background it waits for the
// next continue.
void TakeRunModeAgain() {
  if (gRunModeWanted == 0 || !InForeground(gTerminalFd)) return;
  ::tcsetattr(gTerminalFd, TCSANOW, &gRunMode);
  gRunModeOn = 1;
}

void OnContinue(int) {
  const int savedErrno = errno;
  gScreenChanged = 1;  // the shell wrote while the program was stopped
  TakeRunModeAgain();
  errno = savedErrno;
}

void OnSuspend(int) {
  // Give the shell its mode while stopped; the continue takes the run's mode
  // back.
  const int savedErrno = errno;
  GiveModeBack();
  struct sigaction byDefault {};
  struct sigaction ours {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGTSTP, &byDefault, &ours);
  ::raise(SIGTSTP);
  sigset_t suspend;
  sigemptyset(&suspend);
  sigaddset(&suspend, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &suspend, nullptr);  // stops here until SIGCONT
  ::sigaction(SIGTSTP, &ours, nullptr);
  gScreenChanged = 1;  // the shell wrote while the program was stopped
  TakeRunModeAgain();
  errno = savedErrno;
}

}  // namespace

SignalGuard::SignalGuard(SystemCalls& calls) : calls_(calls) {
  Ignore(SIGPIPE);
  Ignore(SIGXFSZ);
  Catch(SIGINT, OnBreak);
  for (const int signalNumber : kFatalSignals) Catch(signalNumber, OnFatalSignal, BlockAll::Yes);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    Catch(signalNumber, OnFatalSignal, BlockAll::Yes);
  }
#endif
}

SignalGuard::~SignalGuard() {
  RestoreTerminalMode();
  gTerminalFd = -1;
  while (savedCount_ > 0) {
    const Saved& saved = saved_[--savedCount_];
    calls_.Sigaction(saved.signalNumber, &saved.action, nullptr);
  }
}

void SignalGuard::Catch(int signalNumber, void (*handler)(int), BlockAll blockAll) {
  struct sigaction previous {};
  calls_.Sigaction(signalNumber, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  if (blockAll == BlockAll::Yes) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
  }
  action.sa_flags = 0;  // no restart: a key read or a file wait wakes up to act on Ctrl-C
  if (savedCount_ < kMaxSignals) saved_[savedCount_++] = {signalNumber, previous};
  calls_.Sigaction(signalNumber, &action, nullptr);
}

void SignalGuard::Ignore(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  calls_.Sigaction(signalNumber, &action, &previous);
  if (savedCount_ < kMaxSignals) saved_[savedCount_++] = {signalNumber, previous};
}

void SignalGuard::GuardTerminalMode(int fd, const termios& savedMode, const termios& runMode) {
  gSavedMode = savedMode;
  gRunMode = runMode;
  gTerminalFd = fd;
  gRunModeOn = 1;
  gRunModeWanted = 1;
  gScreenChanged = 0;
  Catch(SIGTSTP, OnSuspend);
  Catch(SIGCONT, OnContinue);
  Catch(SIGWINCH, OnResize);
}

bool SignalGuard::ScreenMayHaveChanged() {
  return gScreenChanged != 0;
}

bool SignalGuard::BreakRequested() {
  return gBreakRequested.load();
}

void SignalGuard::ClearBreak() {
  gBreakRequested.store(false);
}

void SignalGuard::RestoreTerminalMode() {
  gRunModeWanted = 0;
  if (gRunModeOn == 0) return;
  calls_.Tcsetattr(gTerminalFd, TCSANOW, &gSavedMode);
  gRunModeOn = 0;
}

void SignalGuard::SetAbruptEndCleanup(AbruptEndCleanup cleanup) {
  gAbruptEndCleanup.store(cleanup);
}

}  // namespace c64::posix
