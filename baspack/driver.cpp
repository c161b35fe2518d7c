#include "baspack/driver.h"

#include <vector>

#include "baspack/image_output.h"
#include "core/file_names.h"
#include "core/numbers.h"
#include "run/command_line.h"
#include "run/console_sink.h"
#include "run/line_codes_run.h"
#include "run/messages.h"
#include "run/questions.h"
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
    "  -s         keep the spaces of each line where the machine keeps them",
    "  -u         the listing is in capitals (10 PRINT \"HELLO\"), as magazines printed them",
    "  -v         after the run, the reason for every line left out, on standard output",
    "  -k ALG     check the magazine's line codes: 64er 64er3 ahoy1 ahoy2 ahoy3 compute",
    "  -d IMAGE   also put the program on the disk image IMAGE (.d64), made if missing",
    "  --help     show this text",
    "  --version  show the version",
};

constexpr c64::ProgramTexts kTexts{
    .usage = kUsage,
    .helpUsageLine =
        "Usage:  BASPACK [-o] [-c] [-s] [-u] [-v] [-k ALG] [-d IMAGE] <FileName.Extension>",
    .options = kOptions,
    .nameLine = kBanner[1],
};

constexpr std::string_view kNoFileNames[] = {"-o"};

}  // namespace

std::optional<CommandLine> ReadCommandLine(std::span<const std::string_view> allArguments) {
  const std::optional<ImageOption> image = TakeImageOption(allArguments);
  if (!image) return std::nullopt;
  std::vector<std::string_view> arguments;
  const c64::ChecksumInfo* checksum = nullptr;
  if (!c64::TakeChecksumOption(image->rest, arguments, checksum)) return std::nullopt;
  const auto read = c64::ReadOptionLetters(arguments, "ocsuv", kNoFileNames);
  if (!read) return std::nullopt;
  CommandLine line;
  line.options = {.withListing = read->Has('o'),
                  .withNames = read->Has('c'),
                  .upperCase = read->Has('u'),
                  .keepSpaces = read->Has('s')};
  // Ahoy!'s listings were printed with brackets: read them with its codes.
  line.options.bracketNames =
      read->Has('c') && checksum != nullptr && c64::ListingsUseBrackets(checksum->checksum);
  line.withReasons = read->Has('v');
  line.fileName = read->fileName;
  line.checksum = checksum;
  line.imageName = image->imageName;
  return line;
}

void ConvertListing(c64::InputFile& input, const CommandLine& commandLine, c64::RunContext& run) {
  c64::Console& console = run.console;
  const c64::FilePorts& files = run.files;
  const std::string inputName(commandLine.fileName);
  const std::string baseName = c64::SplitFileName(inputName).name;
  const bool withListing = commandLine.options.withListing;
  const std::string listingName = c64::OutputName(baseName, c64::OutputKind::AcceptedLines);
  const std::string programName = c64::OutputName(baseName, c64::OutputKind::Program);

  // What the text is decides before anything is asked or created.
  // (A terminal as the input is read once it is lent, with its echo.)
  std::string head;
  for (std::string_view piece; !input.IsTerminal() &&
                               c64::CheckListingStart(head) == c64::ListingStart::NeedMore &&
                               !(piece = input.ReadSome()).empty();) {
    head += piece;
  }
  if (c64::CheckListingStart(head) == c64::ListingStart::Utf16) {
    c64::WriteFileError(console, inputName, "` is UTF-16 text: save it as UTF-8 or ASCII!");
    return;
  }
  if (withListing && c64::RefuseOutputOverInput(input, listingName, console)) return;
  if (c64::RefuseOutputOverInput(input, programName, console)) return;
  if (withListing &&
      c64::RefuseOutputsThatAreOneFile(listingName, programName, console, files.system)) {
    return;
  }
  const bool writeListing = withListing && c64::MayReplace(listingName, console, files.system);
  if (!c64::MayReplace(programName, console, files.system)) return;
  ImageOutput image(commandLine.imageName, inputName, console, files);
  if (!image.Check(input, listingName, programName)) return;
  const c64::ChecksumInfo* checksum = commandLine.checksum;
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
  c64::ConsoleSink conversion(console, progressRow, &program, &listing);
  std::string reasons;
  if (commandLine.withReasons) conversion.ReportReasonsInto(commandLine.fileName, reasons);
  c64::ConversionSink& sink = image.Around(conversion);
  c64::PackOptions options = commandLine.options;
  options.withListing = writeListing;
  options.withReasons = commandLine.withReasons;
  c64::Packer packer(input.Size(), options);
  std::optional<c64::PackCodeCheck> check;
  std::optional<c64::CodeReasons> codeReasons;
  if (checksum != nullptr) {
    check.emplace(*checksum, table ? &*table : nullptr);
    packer.SetLineHook(commandLine.withReasons ? &codeReasons.emplace(*check, conversion)
                                               : static_cast<c64::PackLineHook*>(&*check));
  }
  packer.Feed(head, sink);
  for (std::string_view piece; !packer.TextEnded() && !(piece = input.ReadSome()).empty();) {
    packer.Feed(piece, sink);
  }
  packer.Finish(sink);
  image.PutInPlaceWith(listing, program);  // NAME.out first, the image last
  input.Close();
  if (check) c64::WriteCodeChecks(console, *check, table ? &*table : nullptr, tableName);
  // Such a program loads, but cannot run: say so.
  if (const auto note = c64::BasicMemoryNote(programName, packer.ProgramSize())) {
    c64::WriteNote(console, *note);
  }
  run.report.standardOutput = std::move(reasons);
}

int Run(int argc, const char* const* argv, const c64::RunPorts& ports) {
  return c64::RunProgram<CommandLine>(
      argc, argv, ports, kTexts, kBanner, &ReadCommandLine,
      [](const CommandLine& commandLine, c64::InputFile& input, c64::RunContext& run) {
        ConvertListing(input, commandLine, run);
      });
}

}  // namespace baspack
