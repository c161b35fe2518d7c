// The signals of a run, handled in one place: installed when the terminal
// port opens and the previous handlers put back when it closes. The guard
// makes its calls through the SystemCalls it is handed; the handlers make
// theirs directly, as only async-signal-safe calls may be made there.
#pragma once

#include <signal.h>
#include <termios.h>

#include "platform/posix/system_calls.h"
#include "ports/process.h"

namespace c64::posix {

class SignalGuard {
 public:
  // Ctrl-C (SIGINT) sets the break flag; a closed pipe is a failed write, not
  // the end; every fatal signal gives the terminal its mode back (see
  // GuardTerminalMode), removes the run's temporaries and then ends the
  // process as the signal would have. A signal ignored when the program
  // started stays ignored (Ctrl-C of a program started in the background).
  // `calls` must outlive the guard.
  explicit SignalGuard(SystemCalls& calls);
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // The terminal `fd` is now in `runMode` and had `savedMode` before: the
  // handlers give it back on a fatal signal and while the program is
  // suspended (Ctrl-Z), and take the run's mode again when it continues in
  // the foreground.
  void GuardTerminalMode(int fd, const termios& savedMode, const termios& runMode);
  // Gives the terminal its saved mode back, if the run's mode is on it.
  void RestoreTerminalMode();
  // Whether the window was resized (SIGWINCH) or the program continued after
  // a stop since GuardTerminalMode.
  static bool ScreenMayHaveChanged();
  // The break key's flag: set by the handler of Ctrl-C, read and cleared
  // through the process port (and read by the terminal port's writes).
  static bool BreakRequested();
  static void ClearBreak();
  // A background job writes to the terminal without being stopped, even
  // when the terminal stops background output (stty tostop).
  void WriteInTheBackground() { Ignore(SIGTTOU); }

  // What every fatal signal does first, whether a guard is installed yet or
  // not (the process port's SetAbruptEndCleanup).
  static void SetAbruptEndCleanup(AbruptEndCleanup cleanup);

 private:
  struct Saved {
    int signalNumber;
    struct sigaction action;
  };
  // With BlockAll::Yes every other signal waits while `handler` runs.
  enum class BlockAll : bool { No, Yes };
  void Catch(int signalNumber, void (*handler)(int), BlockAll blockAll = BlockAll::No);
  void Ignore(int signalNumber);

  SystemCalls& calls_;
  static constexpr int kMaxSignals = 128;  // every signal the system numbers, and then some
  Saved saved_[kMaxSignals]{};
  int savedCount_ = 0;
};

}  // namespace c64::posix
