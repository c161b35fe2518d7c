// BasList's control flow: the command line, the input check, the load-address
// test, the overwrite question and the listing of a program file into NAME.txt.
#pragma once

#include <string>

#include "common/console.h"
#include "common/files.h"

namespace baslist {

// Lists the open program file into `outputName`; ends silently unless the
// program is stored for address 0x0801.
void ConvertProgram(c64::InputFile& input, const std::string& outputName, c64::Console& console);

// The whole program; returns the exit status.
int Run(int argc, const char* const* argv);

}  // namespace baslist
