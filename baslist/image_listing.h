// BasList on a 1541 disk image: every program for 0x0801 on it listed into a
// listing of its own, named after its name in the directory; a NOTE for
// every other file.
#pragma once

#include <string>

#include "baslist/program_listing.h"
#include "console/console.h"
#include "core/codes/checksums.h"
#include "core/convert.h"
#include "files/files.h"
#include "run/questions.h"
#include "run/run_outcome.h"

namespace baslist {

// When the open input is a disk image by its content, lists it and returns
// true. Otherwise returns false with the input at its start again (the bytes
// read to tell, at most one past the largest image's, handed back to it).
// Each program's listing is an output of `outcome`; a file that could not be
// listed whole is its fault.
bool ListIfImage(c64::InputFile& input, const std::string& inputName, const HowListed& how,
                 c64::Console& console, const c64::FilePorts& files, c64::RunOutcome& outcome);

}  // namespace baslist
