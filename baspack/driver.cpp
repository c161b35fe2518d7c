#include "baspack/driver.h"

#include <vector>

#include "core/file_names.h"
#include "run/console_conversion.h"
#include "run/line_codes_run.h"
#include "run/messages.h"
#include "run/run_frame.h"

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

constexpr std::string_view kOptions[] = {
    "  -o         also write <FileName>.out, the accepted lines as converted",
    "  -c         read control codes by name ({clr}) and skip comment lines (;)",
    "  -k ALG     check the magazine's line codes: 64er 64er3 ahoy1 ahoy2 ahoy3 compute",
    "  --help     show this text",
    "  --version  show the version",
};

}  // namespace

std::optional<CommandLine> ReadCommandLine(std::span<const std::string_view> allArguments) {
  std::vector<std::string_view> rest;
  const c64::ChecksumInfo* checksum = nullptr;
  if (!c64::TakeChecksumOption(allArguments, rest, checksum)) return std::nullopt;
  const std::span<const std::string_view> arguments = rest;
  if (arguments.empty() || arguments.size() > 3) return std::nullopt;
  if (arguments.size() == 1 && arguments[0] == "-o") return std::nullopt;
  CommandLine line;
  bool withListing = false;
  bool withNames = false;
  for (const std::string_view option : arguments.first(arguments.size() - 1)) {
    bool& seen = option == "-o" ? withListing : withNames;
    if ((option != "-o" && option != "-c") || seen) return std::nullopt;
    seen = true;
  }
  line.options = {.withListing = withListing, .withNames = withNames};
  line.fileName = arguments.back();
  line.checksum = checksum;
  return line;
}

void ConvertListing(c64::InputFile& input, const std::string& baseName, c64::PackOptions options,
                    c64::Console& console, c64::FileSystem& files,
                    const c64::ChecksumInfo* checksum, std::string_view inputName) {
  const bool withListing = options.withListing;
  const std::string listingName = baseName + ".out";
  const std::string programName = baseName + ".bas";

  if (withListing && c64::RefuseOutputOverInput(input, listingName, console)) return;
  if (c64::RefuseOutputOverInput(input, programName, console)) return;
  if (withListing && c64::RefuseOutputsThatAreOneFile(listingName, programName, console, files)) {
    return;
  }
  const bool writeListing = withListing && c64::MayReplace(listingName, console, files);
  if (!c64::MayReplace(programName, console, files)) return;
  const std::string tableName = c64::CodeTableName(inputName);
  std::optional<c64::CodeTable> table;
  if (checksum != nullptr && checksum->form == c64::CodeForm::TableOfRef) {
    table = c64::ReadCodeTableFile(tableName, files);
  }

  const int progressRow = console.CursorRow() - 2;
  console.WriteLineEnd();
  console.WriteLineEnd();

  c64::OutputFile listing(files);
  if (writeListing) listing.Create(listingName);
  c64::OutputFile program(files);
  program.Create(programName);

  if (input.IsTerminal()) console.LendTerminalForInput();
  c64::ConsoleConversion conversion(console, progressRow, &program, &listing);
  c64::Packer packer(input.Size(), {.withListing = writeListing, .withNames = options.withNames});
  std::optional<c64::PackCodeCheck> check;
  if (checksum != nullptr) packer.SetLineHook(&check.emplace(*checksum, table ? &*table : nullptr));
  for (std::string_view piece; !packer.TextEnded() && !(piece = input.ReadSome()).empty();) {
    packer.Feed(piece, conversion);
  }
  packer.Finish(conversion);
  c64::PutInPlace({&listing, &program});  // NAME.out first
  input.Close();
  if (check) c64::WriteCodeChecks(console, *check, table ? &*table : nullptr, tableName);
}

int Run(int argc, const char* const* argv, const c64::RunPorts& ports) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto status =
          c64::AnswerHelpOrVersion(args, kUsage, kOptions, kBanner[1], ports.writeStandardOutput)) {
    return *status;
  }
  return c64::RunWithConsole(ports, [&](c64::Console& console) {
    c64::WriteLines(console, kBanner);
    const std::optional<CommandLine> commandLine = ReadCommandLine(args);
    if (!commandLine) {
      c64::WriteLines(console, kUsage);
      return;
    }
    const std::string inputName(commandLine->fileName);
    c64::InputFile input(ports.files);
    if (input.TrialOpen(inputName) != 0) {
      c64::WriteFileError(console, inputName, "` not in current directory!");
      return;
    }
    ConvertListing(input, c64::SplitFileName(inputName).name, commandLine->options, console,
                   ports.files, commandLine->checksum, inputName);
  });
}

}  // namespace baspack
