#include "baspack/driver.h"

#include <vector>

#include "baspack/image_output.h"
#include "core/d64/disk_image.h"
#include "core/d64/image_kinds.h"
#include "core/file_names.h"
#include "core/line_warnings.h"
#include "core/numbers.h"
#include "core/summary/run_summary.h"
#include "run/command_line.h"
#include "run/console_sink.h"
#include "run/line_codes_run.h"
#include "run/messages.h"
#include "run/output_set.h"
#include "run/questions.h"
#include "run/run_frame.h"

namespace baspack {

namespace {

constexpr std::string_view kBanner[] = {
    "", "BASPACK V1.0", "   packs YOUR typed-in listings into c64 basic files", "   BASIC V2", "",
};

// The usage text of a wrong command line, as BASPACK always wrote it; --help writes its first
// line with every option.
constexpr std::string_view kUsage[] = {
    "Usage:  BASPACK [-o] <FileName.Extension>",
    "",
    "Creates a c64 file <FileName>.bas plus an additional <FileName>.out if -o",
    "specified",
};

constexpr c64::OptionRow kOptions[] = {
    {'o', {}, {}, "also write <FileName>.out, the accepted lines as converted"},
    {'c', {}, {}, "read control codes by name ({clr}) and skip comment lines (;)"},
    {'s', {}, {}, "keep the spaces of each line where the machine keeps them"},
    {'u', {}, {}, "the listing is in capitals (10 PRINT \"HELLO\"), as magazines printed them"},
    {'v', {}, {}, "after the run, the reason for every line left out, on standard output"},
    {'f', {}, {}, "replace existing outputs without asking"},
    {'k', "ALG", "the magazine's name",
     "check the magazine's line codes: 64er 64er3 ahoy1 ahoy2 ahoy3 compute", &c64::MagazineFault},
    {'d', "IMAGE", "the image's name",
     "also put the program on the disk image IMAGE (.d64, .d71, .d81), made if missing"},
};

constexpr c64::ProgramTexts kTexts{
    .usage = kUsage,
    .usageName = "BASPACK",
    .options = kOptions,
    .nameLine = kBanner[1],
    .command = "baspack",
};

// Without this entry, a command line of nothing but -o would take it for the file name.
constexpr std::string_view kNoFileNames[] = {"-o"};

// Reads the head of the input, which says what it is before anything is
// asked or made: up to kListingHeadSize bytes, or a whole file of a disk
// image's size. A stream (a pipe, a FIFO) gives what its first read brings
// (two bytes at least, for a load address), so that a listing that arrives
// slowly is not held up. (A terminal as the input is read once it is lent,
// with its echo.)
std::string ReadHead(c64::InputFile& input) {
  std::string head;
  if (input.IsTerminal()) return head;
  const bool stream = input.Size() == 0;
  const size_t wanted = c64::d64::LayoutOfSize(input.Size()) ? input.Size() : c64::kListingHeadSize;
  for (std::string_view piece; head.size() < wanted && !(stream && head.size() >= 2) &&
                               !(piece = input.ReadSome()).empty();) {
    head += piece;
  }
  return head;
}

// What the input is, said before anything is asked or made: false when it
// is no listing.
bool RefuseInput(const c64::InputFile& input, std::string_view head, const CommandLine& line,
                 c64::Console& console) {
  const std::string_view inputName = line.fileName;
  if (input.IsTerminal()) return false;
  if (c64::CheckListingStart(head) == c64::ListingStart::Utf16) {
    c64::WriteFileError(console, inputName, "` is UTF-16 text: save it as UTF-8 or ASCII!");
    return true;
  }
  if (c64::d64::LayoutOfSize(input.Size()) && c64::d64::IsImage(head)) {
    c64::WriteFileError(console, inputName,
                        "` is a disk image, not a listing: baslist lists its programs!");
    return true;
  }
  if (c64::IsProgramFileStart(head)) {
    c64::WriteFileError(console, inputName,
                        "` is a program file, not a listing: baslist lists it!");
    return true;
  }
  if (!line.imageName.empty() && !c64::d64::OtherImageKindOfName(line.imageName).empty()) {
    c64::WriteNameError(console, "`", line.imageName,
                        "` is no .d64, .d71 or .d81 name: -d writes those images!");
    return true;
  }
  return false;
}

}  // namespace

c64::CommandLineOf<CommandLine> ReadCommandLine(std::span<const std::string_view> arguments) {
  c64::CommandLineRead got =
      c64::ReadOptionLetters(arguments, kOptions, kTexts.command, kNoFileNames);
  if (!got.read) return {std::nullopt, std::move(got.fault)};
  const c64::OptionLetters& read = *got.read;
  CommandLine line;
  line.options = {.withListing = read.Has('o'),
                  .withNames = read.Has('c'),
                  .upperCase = read.Has('u'),
                  .keepSpaces = read.Has('s')};
  line.checksum = read.Has('k') ? c64::FindChecksum(read.ValueOf('k')) : nullptr;
  line.options.bracketNames = c64::ReadsBrackets(read.Has('c'), line.checksum);
  line.withReasons = read.Has('v');
  line.replacing = read.Has('f') ? c64::Replacing::WithoutAsking : c64::Replacing::Ask;
  line.fileName = read.fileName;
  line.imageName = read.ValueOf('d');
  return {line, {}};
}

namespace {

// What the run knows once its outputs are settled: the names, the table of
// line codes for -k, and the image of -d.
struct Settled {
  std::string inputName;
  c64::OutputSet& outputs;
  size_t listingAt;  // NAME.out's place in the set (with -o)
  size_t programAt;
  ImageOutput& image;
  std::string tableName;
  std::optional<c64::CodeTable> table;
};

// Packs the input into the outputs, the image's program with them, and says
// what the run found: the codes checked, the memory NOTE, the summary.
void Pack(c64::InputFile& input, std::string_view head, const CommandLine& commandLine,
          Settled& settled, c64::RunContext& run) {
  c64::Console& console = run.console;
  c64::OutputSet& outputs = settled.outputs;
  const bool withListing = commandLine.options.withListing;
  const int progressRow = console.CursorRow() - 2;
  console.WriteLineEnd();
  console.WriteLineEnd();
  outputs.Create();
  if (input.IsTerminal()) console.LendTerminalForInput();
  c64::OutputFile* listing = withListing ? outputs.File(settled.listingAt) : nullptr;
  c64::ConsoleSink conversion(console, progressRow, outputs.File(settled.programAt), listing);
  if (commandLine.withReasons) {
    // Beside the program, whose folder takes the run's files anyway.
    conversion.ReportReasonsInto(
        commandLine.fileName,
        run.report.reasons.emplace(run.files, outputs.Name(settled.programAt)));
  }
  c64::ConversionSink& sink = settled.image.Around(conversion);
  c64::PackOptions options = commandLine.options;
  options.withListing = listing != nullptr;
  options.withReasons = commandLine.withReasons;
  c64::Packer packer(input.Size(), options);
  std::optional<c64::PackCodeCheck> check;
  std::optional<c64::CodeReasons> codeReasons;
  c64::PackLineHook* codeHook = nullptr;
  if (commandLine.checksum != nullptr) {
    check.emplace(*commandLine.checksum, settled.table ? &*settled.table : nullptr);
    codeHook = commandLine.withReasons ? &codeReasons.emplace(*check, conversion)
                                       : static_cast<c64::PackLineHook*>(&*check);
  }
  c64::LineWarnings warnings(options, codeHook);
  c64::ListingClues clues(&warnings);
  packer.SetLineHook(&clues);
  c64::FeedInput(input, head, [&](std::string_view piece) {
    packer.Feed(piece, sink);
    return !packer.TextEnded();
  });
  packer.Finish(sink);
  conversion.ReportWarnings(warnings.Finish());
  console.EndProgress();
  settled.image.PutInPlaceWith(outputs);  // NAME.out first, the image last
  run.report.outcome.Wrote(settled.image.Written() ? 1U : 0U);
  input.Close();

  // What the run found, after its last figure.
  if (check) {
    c64::WriteCodeChecks(console, *check, settled.table ? &*settled.table : nullptr,
                         settled.tableName);
  }
  // Such a program loads, but cannot run: say so.
  if (const auto note =
          c64::BasicMemoryNote(outputs.Name(settled.programAt), packer.ProgramSize())) {
    c64::WriteNote(console, *note);
  }
  const c64::PackRunFacts facts{.listingName = settled.inputName,
                                .options = commandLine.options,
                                .withReasons = commandLine.withReasons,
                                .checksum = commandLine.checksum,
                                .leftOut = packer.LeftOut(),
                                .warnings = warnings.Warnings().size(),
                                .clues = &clues,
                                .check = check ? &*check : nullptr,
                                .tableName = settled.tableName,
                                .typographic = packer.Typographic()};
  c64::WriteNotes(console, c64::PackSummary(facts, c64::kConsoleOptionWords));
  if (packer.LeftOut().count > 0 || (check && !check->Mismatches().empty())) {
    run.report.outcome.Faulted();
  }
}

}  // namespace

void ConvertListing(c64::InputFile& input, const CommandLine& commandLine, c64::RunContext& run) {
  c64::Console& console = run.console;
  const c64::FilePorts& files = run.files;
  const std::string inputName(commandLine.fileName);
  const std::string baseName = c64::SplitFileName(inputName).name;
  const bool withListing = commandLine.options.withListing;
  const std::string listingName = c64::OutputName(baseName, c64::OutputKind::AcceptedLines);

  // What the input is, then the refusals, then the questions: before
  // anything is made.
  const std::string head = ReadHead(input);
  if (RefuseInput(input, head, commandLine, console)) return;
  c64::OutputSet outputs(files, console, commandLine.replacing, run.report.outcome);
  const size_t listingAt = withListing ? outputs.Add(listingName) : 0;
  const size_t programAt =
      outputs.Add(c64::OutputName(baseName, c64::OutputKind::Program), /*main=*/true);
  if (outputs.Refuse(input)) return;
  ImageOutput image(commandLine.imageName, inputName, console, files);
  if (!image.Refuse(input, listingName, outputs.Name(programAt))) return;
  if (!outputs.Ask()) return;
  image.Ask(commandLine.replacing);
  run.report.outcome.Asked(image.Asked() ? 1U : 0U);
  Settled settled{inputName,   outputs, listingAt,
                  programAt,   image,   c64::NameBeside(inputName, c64::OutputKind::CodeTable),
                  std::nullopt};
  const c64::ChecksumInfo* checksum = commandLine.checksum;
  if (checksum != nullptr && checksum->form == c64::CodeForm::TableOfRef) {
    settled.table = c64::ReadCodeTableFile(settled.tableName, files, console);
    if (!settled.table) return;
  }
  Pack(input, head, commandLine, settled, run);
}

int Run(int argc, const char* const* argv, const c64::RunPorts& ports) {
  return c64::RunProgram<CommandLine>(
      argc, argv, ports, kTexts, kBanner, &ReadCommandLine,
      [](const CommandLine& commandLine, c64::InputFile& input, c64::RunContext& run) {
        ConvertListing(input, commandLine, run);
      });
}

}  // namespace baspack
