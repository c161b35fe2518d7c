// Why a line of a listing is left out, and where in the line: the faults
// as values, and their words for the console's reasons report and the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/program_format.h"

namespace c64 {

// Why a line was left out, and where in it: the column counts bytes of the
// line as read, from 1; 0 when the fault is the line's as a whole.
struct FaultPlace {
  LineFault fault = LineFault::None;
  uint64_t column = 0;
  uint64_t width = 0;  // bytes from the column on that make the fault
  bool operator==(const FaultPlace&) const = default;
};

// Why a line was left out, in words ("no line number", ...), for a reader who
// wants more than the console's message.
std::string_view LineFaultText(LineFault fault);

// The same words, with what the fault names in the line where it names
// something: the number, the name, the character (`line` is the text line as
// read, the fault's column counted in it).
std::string LineFaultReason(const FaultPlace& fault, std::string_view line);

}  // namespace c64
