// BASPACK's control flow: the command line, the input check, the overwrite
// questions and the conversion of a listing, line by line, into NAME.bas (and
// with -o the listing of the accepted lines, NAME.out).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/files.h"

namespace baspack {

enum class SpaceMode { KeepSpace, DropSpace };

struct SplitText {
  std::string_view left;
  std::string_view right;
};

// Splits at the first space: left is what stands before it (with the space in
// KeepSpace), right what follows it. Without a space left is empty.
SplitText SplitAtFirstSpace(std::string_view text, SpaceMode mode);

// One source line as NAME.bas and NAME.out receive it, into `line`: the
// number text as typed and its space, then the body in program form.
void ConvertSourceLine(std::string_view sourceLine, std::string& line);

// Reads and converts the next line; false at the end of the input. Adds the
// bytes taken from the input (the line and its line end) to bytesConsumed.
bool ReadSourceLine(c64::InputFile& input, std::string& line, uint64_t& bytesConsumed);

// Asks about existing outputs, then converts the open input.
void ConvertListing(c64::InputFile& input, const std::string& baseName, bool withListing,
                    c64::Console& console);

// The whole program; returns the exit status.
int Run(int argc, const char* const* argv);

}  // namespace baspack
