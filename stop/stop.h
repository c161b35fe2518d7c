// The two ways a run ends early: the stop after a failed file operation, and
// the break key. Both are thrown as exceptions by the console and the files
// and turned into an exit status by the run's frame, so no library code ever
// exits the process itself.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>

#include "ports/error_numbers.h"

namespace c64 {

// The place of a failed operation is taken at its call site as a default
// argument: `void Open(..., const std::source_location& where =
// std::source_location::current())` gets the place of each call of Open.

// Where a failed operation stands in the source: a number for the file and the
// line number in it. Stable from build to build, whatever the build folder.
struct CallSite {
  uint16_t file = 0;
  uint16_t line = 0;
};
CallSite CallSiteOf(const std::source_location& where);

// A failed file operation: ends the program with its error number.
struct Stop {
  uint16_t errorNumber;
  CallSite site;
};

// Ctrl-C, acted on at a console write or key read: ends the program with 255.
struct BreakKey {};

inline constexpr int kBreakExitStatus = 255;

// "Runtime error 005 at 1A2B:0042." followed by CR LF.
std::string StopMessage(const Stop& stop);

[[noreturn]] void RaiseStop(uint16_t errorNumber, const std::source_location& where);

}  // namespace c64
