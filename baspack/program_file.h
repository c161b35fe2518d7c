// The tokenized program file a Commodore 64 loads: the load address 01 08,
// then the program lines as they lie in memory from 0x0801 on (link to the next
// line, line number, body, terminator 00), then the end marker 00 00.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/files.h"

namespace baspack {

inline constexpr uint16_t kLoadAddress = 0x0801;
inline constexpr int32_t kHighestLineNumber = 63999;
// A line with link, number and terminator must fit in 255 bytes.
inline constexpr size_t kLongestBody = 250;
inline constexpr uint32_t kHighestAddress = 0xFFFF;
inline constexpr size_t kLineOverhead = 5;  // link, line number, terminator

// Carried from line to line through one conversion.
struct WriterState {
  uint16_t nextAddress = kLoadAddress;  // where the next line or the end marker begins
  uint16_t lastLineNumber = 0;          // number of the last accepted line
  uint16_t errorCount = 0;              // invalid lines reported so far
};

enum class LineOutcome { Skipped, Accepted, Invalid };

// The line number of a number text; 0 when the text is not a number.
int32_t NumberOrZero(std::string_view text);

// Checks one converted line ("number body") against the line-number rules and
// the limits of the format. An accepted line has its ProgramLine bytes appended
// to `out`; an invalid one counts in `errorCount`; an empty line is skipped.
LineOutcome EncodeProgramLine(std::string_view line, WriterState& state, std::string& out);

std::string InvalidLineMessage(uint16_t errorCount);

// Creates the file (replacing one of that name) and writes the load address.
void StartProgramFile(c64::OutputFile& file, const std::string& name, WriterState& state);
// Appends an accepted line to the file, or writes the numbered message for an
// invalid one to the console.
LineOutcome WriteProgramLine(std::string_view line, c64::OutputFile& file, WriterState& state,
                             c64::Console& console);
// Writes the end marker and closes the file.
void FinishProgramFile(c64::OutputFile& file);

}  // namespace baspack
