// BasList's control flow: the command line, the input check, the load-address
// test, the overwrite question and the listing of a program file into NAME.txt.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/codes/checksums.h"
#include "core/convert.h"
#include "files/files.h"
#include "run/questions.h"
#include "run/run_frame.h"

namespace baslist {

struct CommandLine {
  c64::ListOptions options;
  std::string_view fileName;
  const c64::ChecksumInfo* checksum = nullptr;     // -k ALG
  c64::Replacing replacing = c64::Replacing::Ask;  // -f: without asking
};

// `[-c] [-s] [-u] [-f] [-k ALG] <FileName.Extension>`: the last argument is
// the file name, the ones before it option letters, alone or grouped
// (`-cs`), each at most once, and `-k` with its algorithm. For any other
// command line, the fault line that says what is wrong.
c64::CommandLineOf<CommandLine> ReadCommandLine(std::span<const std::string_view> arguments);

// Lists the open program file `inputName` into NAME.txt; a file not stored
// for address 0x0801 is refused with its message. With a checksum, each
// line's code goes into the listing or, for Ahoy!, into NAME.ref.
void ConvertProgram(c64::InputFile& input, std::string_view inputName,
                    const CommandLine& commandLine, c64::RunContext& run);

// The whole program on `ports`; returns the exit status.
int Run(int argc, const char* const* argv, const c64::RunPorts& ports);

}  // namespace baslist
