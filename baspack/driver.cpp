#include "baspack/driver.h"

#include <vector>

#include "common/dialogue.h"
#include "core/names_numbers.h"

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

void ConvertListing(c64::InputFile& input, const std::string& baseName, bool withListing,
                    c64::Console& console) {
  const std::string listingName = baseName + ".out";
  const std::string programName = baseName + ".bas";

  if (withListing && c64::RefuseOutputOverInput(input, listingName, console)) return;
  if (c64::RefuseOutputOverInput(input, programName, console)) return;
  if (withListing && c64::RefuseOutputsThatAreOneFile(listingName, programName, console)) return;
  const bool writeListing = withListing && c64::MayReplace(listingName, console);
  if (!c64::MayReplace(programName, console)) return;

  const int progressRow = console.CursorRow() - 2;
  console.WriteLineEnd();
  console.WriteLineEnd();

  c64::OutputFile listing;
  if (writeListing) listing.Create(listingName);
  c64::OutputFile program;
  program.Create(programName);

  if (input.IsTerminal()) console.LendTerminalForInput();
  c64::ConsoleConversion conversion(console, progressRow, &program, &listing);
  c64::Packer packer(input.Size(), writeListing);
  for (std::string_view piece; !packer.TextEnded() && !(piece = input.ReadSome()).empty();) {
    packer.Feed(piece, conversion);
  }
  packer.Finish(conversion);
  c64::PutInPlace({&listing, &program});  // NAME.out first
  input.Close();
}

int Run(int argc, const char* const* argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto status = c64::AnswerHelpOrVersion(args, kUsage, kBanner[1])) return *status;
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
    ConvertListing(input, c64::OutputBaseName(inputName), withListing, console);
  });
}

}  // namespace baspack
