// BASPACK's control flow: the command line, the input check, the overwrite
// questions and the conversion of a listing into NAME.bas (and with -o the
// listing of the accepted lines, NAME.out).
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

namespace baspack {

struct CommandLine {
  c64::PackOptions options;
  bool withReasons = false;  // -v: the reasons report on standard output
  std::string_view fileName;
  const c64::ChecksumInfo* checksum = nullptr;     // -k ALG
  std::string_view imageName;                      // -d IMAGE
  c64::Replacing replacing = c64::Replacing::Ask;  // -f: without asking
};

// `[-o] [-c] [-s] [-u] [-v] [-f] [-k ALG] [-d IMAGE] <FileName.Extension>`:
// the last argument is the file name, the ones before it option letters,
// alone or grouped (`-cs`), each at most once, in any order, `-k` with its
// algorithm and `-d` with its image. A lone `-o` is no file name. For any
// other command line, the fault line that says what is wrong.
c64::CommandLineOf<CommandLine> ReadCommandLine(std::span<const std::string_view> arguments);

// Asks about existing outputs, then converts the open input (and puts the
// program on the image of -d, when given).
void ConvertListing(c64::InputFile& input, const CommandLine& commandLine, c64::RunContext& run);

// The whole program on `ports`; returns the exit status.
int Run(int argc, const char* const* argv, const c64::RunPorts& ports);

}  // namespace baspack
