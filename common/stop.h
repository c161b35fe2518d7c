// The two ways a run ends early: the stop after a failed file operation, and
// the break key. Both are thrown as exceptions and turned into an exit status
// by the driver, so library code never exits the process itself.
#pragma once

#include <cstdint>
#include <string>

namespace c64 {

// Error numbers a failed operation reports, as the DOS file system numbered them.
enum ErrorNumber : uint16_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadPastEnd = 100,
  kDiskFull = 101,
  kGeneralFailure = 162,
  kHeapOverflow = 203,  // memory ran out
};

// A place in the source, taken at the call site as a default argument:
// `void Open(..., const SourcePlace& where = SourcePlace::Here())` gets the
// place of each call of Open.
struct SourcePlace {
  const char* file;
  unsigned line;
  static constexpr SourcePlace Here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// Where a failed operation stands in the source: a number for the file and the
// line number in it. Stable from build to build, whatever the build folder.
struct CallSite {
  uint16_t file = 0;
  uint16_t line = 0;
};
CallSite CallSiteOf(const SourcePlace& where);

// A failed file operation: ends the program with its error number.
struct Stop {
  uint16_t errorNumber;
  CallSite site;
};

// Ctrl-C, acted on at a console write or key read: ends the program with 255.
struct BreakKey {};

// The break key's flag, set from the signal handler. A file operation that a
// signal interrupted while it waited (on a pipe, say) ends the run with
// BreakKey when the flag is set, so that Ctrl-C is never left waiting.
void RequestBreak();  // async-signal-safe
bool BreakRequested();
void ClearBreak();

inline constexpr int kBreakExitStatus = 255;

// "Runtime error 005 at 1A2B:0042." followed by CR LF.
std::string StopMessage(const Stop& stop);

[[noreturn]] void RaiseStop(uint16_t errorNumber, const SourcePlace& where);

}  // namespace c64
