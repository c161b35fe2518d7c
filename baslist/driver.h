// BasList's control flow: the command line, the input check, the load-address
// test, the overwrite question and the listing of a program file into NAME.txt.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/convert.h"
#include "files/files.h"
#include "run/run_frame.h"

namespace baslist {

struct CommandLine {
  c64::ListOptions options;
  std::string_view fileName;
};

// `[-c] [-s] [-u] <FileName.Extension>`: the last argument is the file name,
// the ones before it option letters, alone or grouped (`-cs`), each at most
// once. Empty for any other command line.
std::optional<CommandLine> ReadCommandLine(std::span<const std::string_view> arguments);

// Lists the open program file `inputName` into `outputName`; a file not
// stored for address 0x0801 is refused with its message.
void ConvertProgram(c64::InputFile& input, std::string_view inputName,
                    const std::string& outputName, c64::ListOptions options, c64::Console& console,
                    c64::FileSystem& files);

// The whole program on `ports`; returns the exit status.
int Run(int argc, const char* const* argv, const c64::RunPorts& ports);

}  // namespace baslist
