// BASPACK's control flow: the command line, the input check, the overwrite
// questions and the conversion of a listing into NAME.bas (and with -o the
// listing of the accepted lines, NAME.out).
#pragma once

#include <string>

#include "common/console.h"
#include "common/files.h"

namespace baspack {

// Asks about existing outputs, then converts the open input.
void ConvertListing(c64::InputFile& input, const std::string& baseName, bool withListing,
                    c64::Console& console);

// The whole program; returns the exit status.
int Run(int argc, const char* const* argv);

}  // namespace baspack
