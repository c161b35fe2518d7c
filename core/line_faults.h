// Why a line of a listing is left out, and where in the line: the faults
// as values, and their words for the console's reasons report and the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace c64 {

// Why a line is left out of the program. The first group is the format's own
// rules (EncodeProgramLine); the rest are found while the text is read.
enum class LineFault : uint8_t {
  None,
  NoNumber,              // the text before the first space is no number
  NumberOutOfRange,      // below 0 or above 63999
  NumberNotRising,       // not above the number of the last accepted line
  EmptyBody,             // nothing after the number: the machine cannot hold such a line
  BodyTooLong,           // more than 250 bytes of program
  ZeroByte,              // a 00 byte, which would end the line early
  PastEndOfMemory,       // the line and the end marker would pass 0xFFFF
  StrayByte,             // a byte the machine would read as something else (tokenizer.h)
  UnknownName,           // braces around no name of control_names.h
  UnclosedName,          // a `{` without its `}`
  TextLineTooLong,       // over 1 MiB of text, not kept
  UpperCaseLetter,       // an upper-case letter in code: a listing in capitals, read without -u
  NoCommodoreCharacter,  // with names, a character beyond ASCII the machine has not
};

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

// Whether the fault names something in its line, so that LineFaultReason
// says more than LineFaultText.
bool FaultNamesSomething(const FaultPlace& fault);

}  // namespace c64
