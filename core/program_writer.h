// Program lines as the writer of a program file makes them: the line-number
// rules and the limits of the format (program_format.h), checked for each
// converted line before its bytes are appended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_faults.h"
#include "core/program_format.h"

namespace c64 {

// Carried from line to line through one conversion into a program file.
struct WriterState {
  uint16_t nextAddress = kLoadAddress;  // where the next line or the end marker begins
  int32_t lastLineNumber = -1;          // number of the last accepted line; -1 before the first
  uint64_t errorCount = 0;              // invalid lines reported so far
};

// Checks one converted line ("number body", not empty) against the
// line-number rules and the limits of the format. An accepted line (None) has
// its program-line bytes appended to `out`; an invalid one counts in
// `errorCount`. Line numbers run from 0 to 63999, each above the last.
LineFault EncodeProgramLine(std::string_view line, WriterState& state, std::string& out);

}  // namespace c64
