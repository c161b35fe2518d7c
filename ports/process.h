// The process port: what the run's frame asks of the operating system besides
// files and the console. The platform folder holds the implementation, and
// the platform's entry point, which hands the command line to the program.
#pragma once

#include <cstdint>
#include <string_view>

namespace c64 {

// The program itself, defined once by each program (its main.cpp). argv[0]
// is the program's name. On Windows every argument is the UTF-8 form of the
// wide command line; elsewhere it is the bytes the shell passed.
int ProgramMain(int argc, const char* const* argv);

// Standard input, output or error that the program was started without are
// opened on the null device in their place, before the program opens
// anything else: no console text, key read or stop message ever goes to or
// comes from a file the program opened itself. False when one of them could
// not be mended (no null device, as in a bare chroot): the program must then
// end before it opens any file, as the first file would take its place, with
// the status of any other failure (162): nothing can be written safely.
bool MendStandardStreams();

// Writes `text` whole to the standard output: 0, or the error number of the
// write that failed (101 for a full disk, or when nothing more is taken; 162
// when the program was started without a standard output, so that the text
// went nowhere).
uint16_t WriteToStandardOutput(std::string_view text);

// What must happen before the process ends abruptly (a fatal signal, the
// console window closed), handed down from above: the files layer removes the
// run's temporaries. It runs in a signal handler, so it must be
// async-signal-safe; nullptr does nothing.
using AbruptEndCleanup = void (*)() noexcept;
void SetAbruptEndCleanup(AbruptEndCleanup cleanup);

// Between the two, the break key and the fatal signals wait: the renames that
// put finished outputs in place happen whole, and a signal handler never sees
// a temporary half put in place. Not nested.
void HoldSignals();
void ReleaseSignals();

class SignalsHeld {
 public:
  SignalsHeld() { HoldSignals(); }
  ~SignalsHeld() { ReleaseSignals(); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
};

}  // namespace c64
