#include "baspack/driver.h"

#include <vector>

#include "baspack/program_file.h"
#include "baspack/tokenizer.h"
#include "common/dialogue.h"
#include "common/keyword_table.h"
#include "common/names_numbers.h"

namespace baspack {

namespace {

constexpr std::string_view kBanner[] = {
    "", "BASPACK V1.0", "   packs YOUR typed-in listings into c64 basic files", "   BASIC V2", "",
};

constexpr std::string_view kUsage[] = {
    "Usage:  BASPACK [-o] <FileName.Extension>",
    "",
    "Creates a c64 file <FileName>.bas plus an additional <FileName>.out if -o",
    "specified",
};

}  // namespace

SplitText SplitAtFirstSpace(std::string_view text, SpaceMode mode) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return {{}, text};
  const size_t leftLength = mode == SpaceMode::KeepSpace ? space + 1 : space;
  return {text.substr(0, leftLength), text.substr(space + 1)};
}

void ConvertSourceLine(std::string_view sourceLine, std::string& line) {
  thread_local std::string body;
  const auto [left, typedBody] = SplitAtFirstSpace(sourceLine, SpaceMode::KeepSpace);
  body.assign(typedBody);
  TokenizeBody(body);
  c64::MapLettersToProgram(body);
  line.assign(left);
  line += body;
}

bool ReadSourceLine(c64::InputFile& input, std::string& line, uint64_t& bytesConsumed) {
  thread_local std::string source;
  if (input.AtTextEnd()) return false;
  const uint8_t lineEndLength = input.ReadLine(source);
  bytesConsumed += source.size() + lineEndLength;
  ConvertSourceLine(source, line);
  return true;
}

void ConvertListing(c64::InputFile& input, const std::string& baseName, bool withListing,
                    c64::Console& console) {
  input.Restart();
  uint64_t bytesConsumed = 0;
  const std::string listingName = baseName + ".out";
  const std::string programName = baseName + ".bas";

  if (withListing && c64::RefuseOutputOverInput(input, listingName, console)) return;
  if (c64::RefuseOutputOverInput(input, programName, console)) return;
  const bool writeListing = withListing && c64::MayReplace(listingName, console);
  if (!c64::MayReplace(programName, console)) return;

  WriterState state;
  const auto progressRow = static_cast<uint8_t>(console.CursorRow() - 2);
  console.WriteLineEnd();
  console.WriteLineEnd();

  c64::OutputFile listing;
  if (writeListing) listing.Create(listingName);
  c64::OutputFile program;
  StartProgramFile(program, programName, state);

  std::string line;
  while (ReadSourceLine(input, line, bytesConsumed)) {
    console.ShowProgress(progressRow, c64::ProgressPercent(bytesConsumed, input.Size()));
    const LineOutcome outcome = WriteProgramLine(line, program, state, console);
    if (writeListing && outcome == LineOutcome::Accepted) {
      listing.Write(line);
      listing.WriteLineEnd();
    }
  }
  if (writeListing) listing.Close();
  FinishProgramFile(program);
  input.Close();
}

int Run(int argc, const char* const* argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return c64::RunWithConsole([&](c64::Console& console) {
    c64::WriteLines(console, kBanner);
    const bool withListing = args.size() == 2 && args[0] == "-o";
    if (!(withListing || (args.size() == 1 && args[0] != "-o"))) {
      c64::WriteLines(console, kUsage);
      return;
    }
    const std::string inputName(args.back());
    c64::InputFile input;
    if (input.TrialOpen(inputName) != 0) {
      c64::WriteFileError(console, inputName, "` not in current directory!");
      return;
    }
    ConvertListing(input, c64::SplitFileName(inputName).name, withListing, console);
  });
}

}  // namespace baspack
