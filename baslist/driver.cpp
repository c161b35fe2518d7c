/*
 * Turns a tokenized C64 BASIC file into a text listing, from the command line to the closing
 * notes. Run gives the shared run frame the texts, the option reader and a callback that offers
 * the open input to ListIfImage first; what is no disk image or archive goes on to ConvertProgram.
 * There the leading bytes are judged before an output is asked about or created, then fed to the
 * listing ahead of the rest. A ProgramListing does the writing and must be settled, listed and
 * given its notes in that order.
 */
#include "baslist/driver.h"

#include <string_view>
#include <vector>

#include "baslist/image_listing.h"
#include "baslist/program_listing.h"
#include "core/d64/image_kinds.h"
#include "core/file_names.h"
#include "core/numbers.h"
#include "core/summary/run_summary.h"
#include "run/command_line.h"
#include "run/console_sink.h"
#include "run/line_codes_run.h"
#include "run/messages.h"
#include "run/questions.h"
#include "run/run_frame.h"

namespace baslist {

namespace {

constexpr std::string_view kBanner[] = {
    "",
    "BasList V1.0",
    "   lists c64 basic files as plain text",
    "   converts YOUR old 64er listings to text format",
    "",
};

constexpr std::string_view kUsage[] = {
    "Usage:  BasList <FileName.Extension>",
    "",
    "Creates an ASCII-file <FileName>.txt from a c64 basic file",
};

// ReadCommandLine looks these letters up one by one, so a row added here has no effect on the
// listing until it is read there too.
constexpr c64::OptionRow kOptions[] = {
    {'c', {}, {}, "write control codes by name ({clr}): <FileName>.txt is plain ASCII"},
    {'s', {}, {}, "list each line as the machine's LIST does, with the program's spaces"},
    {'u', {}, {}, "write the listing in capitals (10 PRINT \"HELLO\")"},
    {'f', {}, {}, "replace existing outputs without asking"},
    {'k', "ALG", "the magazine's name",
     "write the magazine's line codes: 64er 64er3 compute at the line ends,\n"
     "ahoy1 ahoy2 ahoy3 into <FileName>.ref",
     &c64::MagazineFault},
};

// The name line is the banner's second row, as row 0 is blank; reordering kBanner changes it.
constexpr c64::ProgramTexts kTexts{
    .usage = kUsage,
    .usageName = "BasList",
    .options = kOptions,
    .nameLine = kBanner[1],
    .command = "baslist",
};

// An image of a kind not read (a .g64), told by its first bytes: named.
bool RefuseOtherImage(std::string_view inputName, std::string_view firstBytes,
                      c64::Console& console) {
  const std::string_view kind = c64::d64::OtherImageKind(firstBytes);
  if (kind.empty()) return false;
  c64::WriteFileError(
      console, inputName,
      "` is a " + std::string(kind) + " disk image: only .d64, .d71 and .d81 images are read!");
  return true;
}

}  // namespace

c64::CommandLineOf<CommandLine> ReadCommandLine(std::span<const std::string_view> arguments) {
  c64::CommandLineRead got = c64::ReadOptionLetters(arguments, kOptions, kTexts.command);
  if (!got.read) return {std::nullopt, std::move(got.fault)};
  const c64::OptionLetters& read = *got.read;
  // `-cs` gives withNames and keepSpaces true, upperCase false, a null checksum and
  // Replacing::Ask. The file name stays a view, so the argument text must outlive the result.
  CommandLine line{
      {.withNames = read.Has('c'), .upperCase = read.Has('u'), .keepSpaces = read.Has('s')},
      read.fileName,
      read.Has('k') ? c64::FindChecksum(read.ValueOf('k')) : nullptr,
      read.Has('f') ? c64::Replacing::WithoutAsking : c64::Replacing::Ask};
  // A listing for Ahoy!'s codes is read with brackets: one that would read as a key is
  // written by name.
  line.options.bracketNames = c64::ReadsBrackets(read.Has('c'), line.checksum);
  return {line, {}};
}

void ConvertProgram(c64::InputFile& input, std::string_view inputName,
                    const CommandLine& commandLine, c64::RunContext& run) {
  c64::Console& console = run.console;
  // The load address decides before anything is asked or created (and the
  // first bytes of an image of another kind).
  std::string head;
  // Pieces are added whole, so head can end up longer than the signature; an empty piece means the
  // input has ended.
  for (std::string_view piece;
       head.size() < c64::d64::kKindSignatureSize && !(piece = input.ReadSome()).empty();) {
    head += piece;
  }
  // The load address takes two bytes, so an input of none or one stops here, before WordAt could
  // read past head.
  if (head.size() < 2) c64::RaiseStop(c64::kReadPastEnd, std::source_location::current());
  // This comes before the address test, which would otherwise report an image's signature as a
  // load address.
  if (RefuseOtherImage(inputName, head, console)) return;
  if (c64::CheckProgramStart(head) == c64::ProgramStart::NotAProgram) {
    // The address is stored low byte first: a file starting 01 1C is reported as stored for $1C01.
    c64::WriteFileError(console, inputName,
                        "` is no program for address $0801 (it is stored for $" +
                            c64::HexWord(c64::WordAt(head, 0)) + ")!");
    return;
  }
  // ProgramListing keeps a reference to this, so it has to be a named local that outlives
  // `listing`.
  const HowListed how{commandLine.options, commandLine.checksum, commandLine.replacing};
  ProgramListing listing(c64::SplitFileName(inputName).name, how, console, run.files,
                         run.report.outcome);
  if (!listing.Settle(input)) return;
  // Taken before List moves the cursor on: with the cursor on row 5, the figure goes on row 4.
  const int progressRow = console.CursorRow() - 1;
  uint64_t bytesRead = 0;
  const c64::ListEnd end = listing.List(progressRow, input.Size(), [&](const auto& feed) {
    if (input.IsTerminal()) console.LendTerminalForInput();
    bytesRead = c64::FeedInput(input, head, feed);
  });
  // Raised only after List has put the outputs in place, so the lines before the cut are kept.
  if (end == c64::ListEnd::Cut) c64::RaiseStop(c64::kReadPastEnd, std::source_location::current());
  // What follows the end marker counts for the NOTE.
  if (input.IsTerminal()) return;
  for (std::string_view piece; !(piece = input.ReadSome()).empty();) bytesRead += piece.size();
  listing.WriteNotes(bytesRead);
}

int Run(int argc, const char* const* argv, const c64::RunPorts& ports) {
  return c64::RunProgram<CommandLine>(
      argc, argv, ports, kTexts, kBanner, &ReadCommandLine,
      [](const CommandLine& commandLine, c64::InputFile& input, c64::RunContext& run) {
        const std::string inputName(commandLine.fileName);
        // On false the input is back at its start, so ConvertProgram sees the load address again.
        if (ListIfImage(input, inputName,
                        {commandLine.options, commandLine.checksum, commandLine.replacing},
                        run.console, run.files, run.report.outcome)) {
          return;
        }
        ConvertProgram(input, inputName, commandLine, run);
      });
}

}  // namespace baslist
