// Decoding one tokenized program line into a line of the text listing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/files.h"

namespace baslist {

// Appends the listing text of a line body: keyword codes outside double
// quotes are spelled out, every other byte goes through the letter mapping.
void AppendListingText(std::string_view body, std::string& line);

// Reads the next program line from `input` (standing at its link) into
// `line`: the line number, a space and the listing text of the body, whole
// however long. False when the end marker was read. Reading past the end of
// the input is the stop with 100.
bool ReadProgramLine(c64::InputFile& input, std::string& line);

// ReadProgramLine, then the progress figure on `progressRow`.
bool DecodeLine(c64::InputFile& input, uint8_t progressRow, std::string& line,
                c64::Console& console);

}  // namespace baslist
