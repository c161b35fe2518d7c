#include "baspack/driver.h"

#include <unistd.h>

#include <span>
#include <vector>

#include "baspack/program_file.h"
#include "baspack/tokenizer.h"
#include "common/keyword_table.h"
#include "common/names_numbers.h"
#include "common/stop.h"
#include "common/terminal_codes.h"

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

constexpr char kYes = 'y';

void WriteLines(c64::Console& console, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    console.Write(line);
    console.WriteLineEnd();
  }
}

void WriteError(c64::Console& console, std::string_view before, std::string_view name,
                std::string_view after) {
  console.WriteChar(c64::kBell);
  console.Write(before);
  console.Write(name);
  console.Write(after);
  console.WriteLineEnd();
}

// Replacing an output that is the input itself would empty the listing before
// it has been read.
bool RefuseOutputOverInput(const c64::InputFile& input, const std::string& outputName,
                           c64::Console& console) {
  if (!input.IsSameFile(outputName)) return false;
  WriteError(console, "ERROR: File `", outputName, "` is the input file itself!");
  return true;
}

// Asks before an existing output is replaced; only a lower-case y says yes.
bool MayWrite(const std::string& outputName, c64::Console& console) {
  if (!c64::OutputExists(outputName)) return true;
  console.Write("File `");
  console.Write(outputName);
  console.Write("` exists. Shall it be overwritten (y/n)?");
  console.WriteLineEnd();
  return console.ReadKey() == kYes;
}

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

  if (withListing && RefuseOutputOverInput(input, listingName, console)) return;
  if (RefuseOutputOverInput(input, programName, console)) return;
  const bool writeListing = withListing && MayWrite(listingName, console);
  if (!MayWrite(programName, console)) return;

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
  c64::Console console;
  try {
    WriteLines(console, kBanner);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const bool withListing = args.size() == 2 && args[0] == "-o";
    if (!(withListing || (args.size() == 1 && args[0] != "-o"))) {
      WriteLines(console, kUsage);
      return 0;
    }
    const std::string inputName(args.back());
    c64::InputFile input;
    if (input.TrialOpen(inputName) != 0) {
      WriteError(console, "ERROR: File `", inputName, "` not in current directory!");
      return 0;
    }
    ConvertListing(input, c64::SplitFileName(inputName).name, withListing, console);
    return 0;
  } catch (const c64::Stop& stop) {
    console.Release();
    const std::string message = c64::StopMessage(stop);
    [[maybe_unused]] const ssize_t wrote = ::write(STDOUT_FILENO, message.data(), message.size());
    return stop.errorNumber;
  } catch (const c64::BreakKey&) {
    console.Release();
    return c64::kBreakExitStatus;
  }
}

}  // namespace baspack
