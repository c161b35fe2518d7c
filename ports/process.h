// The process port: what a run asks of the operating system besides files
// and the console. The platform folder holds the implementation, and the
// platform's entry point, which hands the command line and the system's
// ports to the program.
#pragma once

#include <cstdint>
#include <string_view>

namespace c64 {

struct RunPorts;

// The program itself, defined once by each program (its main.cpp). argv[0]
// is the program's name. On Windows every argument is the UTF-8 form of the
// wide command line; elsewhere it is the bytes the shell passed. `ports` are
// the system's own.
int ProgramMain(int argc, const char* const* argv, const RunPorts& ports);

// Removes the file `name` from a signal handler or another thread that
// interrupts the program: async-signal-safe, no allocation, errors ignored.
using FileRemover = void (*)(const char* name) noexcept;

// What must happen before the process ends abruptly (a fatal signal, the
// console window closed), handed down from above: the files layer removes the
// run's temporaries, with the platform's `removeFile`. It runs in a signal
// handler, so it must be async-signal-safe.
using AbruptEndCleanup = void (*)(FileRemover removeFile) noexcept;

class ProcessPort {
 public:
  virtual ~ProcessPort() = default;

  // Writes `text` whole to the standard output: 0, or the error number of
  // the write that failed (101 for a full disk, or when nothing more is
  // taken; 162 when the program was started without a standard output, so
  // that the text went nowhere).
  virtual uint16_t WriteToStandardOutput(std::string_view text) = 0;

  // Between the two, the break key and the fatal signals wait: the renames
  // that put finished outputs in place happen whole, and a signal handler
  // never sees a temporary half put in place. Not nested.
  virtual void HoldSignals() = 0;
  virtual void ReleaseSignals() = 0;

  // Whether the break key (Ctrl-C) was pressed since the flag was last
  // cleared: the platform's signal or console-control handler sets it, and
  // the console and the files act on it. A file operation that a signal
  // interrupted while it waited (on a pipe, say) ends the run with the break
  // key when it is set, so that Ctrl-C is never left waiting.
  virtual bool BreakRequested() const = 0;
  // The break key was acted on.
  virtual void ClearBreak() = 0;

  // The one cleanup of an abrupt end; nullptr does nothing.
  virtual void SetAbruptEndCleanup(AbruptEndCleanup cleanup) = 0;
};

class SignalsHeld {
 public:
  explicit SignalsHeld(ProcessPort& process) : process_(process) { process_.HoldSignals(); }
  ~SignalsHeld() { process_.ReleaseSignals(); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  ProcessPort& process_;
};

// The process port of the system the programs run on.
ProcessPort& SystemProcess();

}  // namespace c64
