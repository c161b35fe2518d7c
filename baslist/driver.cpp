/*
 * Turns a tokenized C64 BASIC program into a text listing. Run gives RunProgram the texts, the
 * command-line reader and a lambda, which first offers the open input to ListIfImage and calls
 * ConvertProgram only when that returns false. ConvertProgram settles its refusals and questions
 * before it creates an output, then passes the input piece by piece through a Lister into a
 * ConsoleSink and puts the outputs in place at the end. When line codes are wanted, a
 * ListCodeWriter hooked into the Lister supplies them.
 */
#include "baslist/driver.h"

#include <string_view>
#include <vector>

#include "baslist/image_listing.h"
#include "core/file_names.h"
#include "core/numbers.h"
#include "run/command_line.h"
#include "run/console_sink.h"
#include "run/line_codes_run.h"
#include "run/messages.h"
#include "run/questions.h"
#include "run/run_frame.h"

namespace baslist {

namespace {

// The row at index 1 is also the nameLine of kTexts, so a row added above it would change that
// text too.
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

constexpr std::string_view kOptions[] = {
    "  -c         write control codes by name ({clr}): <FileName>.txt is plain ASCII",
    "  -s         list each line as the machine's LIST does, with the program's spaces",
    "  -u         write the listing in capitals (10 PRINT \"HELLO\")",
    "  -k ALG     write the magazine's line codes: 64er 64er3 compute at the line ends,",
    "             ahoy1 ahoy2 ahoy3 into <FileName>.ref",
    "  --help     show this text",
    "  --version  show the version",
};

constexpr c64::ProgramTexts kTexts{
    .usage = kUsage,
    .helpUsageLine = "Usage:  BasList [-c] [-s] [-u] [-k ALG] <FileName.Extension>",
    .options = kOptions,
    .nameLine = kBanner[1],
};

}  // namespace

std::optional<CommandLine> ReadCommandLine(std::span<const std::string_view> allArguments) {
  std::vector<std::string_view> arguments;
  const c64::ChecksumInfo* checksum = nullptr;
  // The option -k comes with a second argument, which ReadOptionLetters has no way to express, so
  // the pair is taken out first and the remaining arguments are read as letters and file name.
  if (!c64::TakeChecksumOption(allArguments, arguments, checksum)) return std::nullopt;
  const auto read = c64::ReadOptionLetters(arguments, "csu");
  if (!read) return std::nullopt;
  CommandLine line{
      {.withNames = read->Has('c'), .upperCase = read->Has('u'), .keepSpaces = read->Has('s')},
      read->fileName,
      checksum};
  // A listing for Ahoy!'s codes is read with brackets: one that would read as a key is
  // written by name.
  line.options.bracketNames =
      read->Has('c') && checksum != nullptr && c64::ListingsUseBrackets(checksum->checksum);
  return line;
}

void ConvertProgram(c64::InputFile& input, std::string_view inputName,
                    const std::string& outputName, c64::ListOptions options, c64::Console& console,
                    const c64::FilePorts& files, const c64::ChecksumInfo* checksum,
                    const std::string& tableName) {
  // The load address decides before anything is asked or created.
  std::string head;
  // A piece may be a single byte, so reading goes on until the two address bytes are there or an
  // empty piece tells the end. Whatever else came with them stays in `head`, which is the first
  // thing fed to the lister.
  for (std::string_view piece; head.size() < 2 && !(piece = input.ReadSome()).empty();) {
    head += piece;
  }
  // An input of no bytes or one byte has no whole load address, and WordAt below needs both bytes.
  if (head.size() < 2) c64::RaiseStop(c64::kReadPastEnd, std::source_location::current());
  // The address is stored low byte first: a file that begins with 00 C0 is refused as stored for
  // $C000.
  if (c64::CheckProgramStart(head) == c64::ProgramStart::NotAProgram) {
    c64::WriteFileError(console, inputName,
                        "` is no program for address $0801 (it is stored for $" +
                            c64::HexWord(c64::WordAt(head, 0)) + ")!");
    return;
  }
  if (c64::RefuseOutputOverInput(input, outputName, console)) return;
  const bool withTable = checksum != nullptr && checksum->form == c64::CodeForm::TableOfRef;
  if (withTable &&
      (c64::RefuseOutputOverInput(input, tableName, console) ||
       c64::RefuseOutputsThatAreOneFile(tableName, outputName, console, files.system))) {
    return;
  }
  // A no for the table drops only the table, while a no for the listing ends the run. Both are
  // asked before the first Create, so declining the listing leaves an older table as it was.
  const bool writeTable = withTable && c64::MayReplace(tableName, console, files.system);
  if (!c64::MayReplace(outputName, console, files.system)) return;

  // Taken before the line end moves the cursor: with the cursor on row 7 the figure goes to row 6.
  const int progressRow = console.CursorRow() - 1;
  console.WriteLineEnd();
  c64::OutputFile table(files);
  if (writeTable) table.Create(tableName);
  c64::OutputFile listing(files);
  listing.Create(outputName);
  if (input.IsTerminal()) console.LendTerminalForInput();
  c64::ConsoleSink conversion(console, progressRow, nullptr, &listing);
  c64::Lister lister(input.Size(), options);
  std::optional<c64::ListCodeWriter> codes;
  // The lister keeps a pointer to the writer inside `codes`, so `codes` must stay in place until
  // Finish. The hook is set before the first Feed so that the first line gets its code as well.
  if (checksum != nullptr) lister.SetLineHook(&codes.emplace(*checksum, options));
  uint64_t bytesRead = head.size();
  bool wantsMore = lister.Feed(head, conversion);
  // `wantsMore` is tested before the read, so nothing further is read here once the lister has its
  // program.
  for (std::string_view piece; wantsMore && !(piece = input.ReadSome()).empty();) {
    bytesRead += piece.size();
    wantsMore = lister.Feed(piece, conversion);
  }
  // Finish must run before UnfinishedBytes is asked: a line begun but not completed is then taken
  // off the listing, which so ends with a whole line.
  const c64::ListEnd end = lister.Finish(conversion);
  // The lines before a cut are rescued: they are put in place before the stop.
  listing.TakeBack(lister.UnfinishedBytes());
  // `writeTable` implies a checksum, so `codes` holds a writer here.
  if (writeTable) table.Write(codes->Table());
  c64::PutInPlace({&table, &listing});  // NAME.ref first
  if (end == c64::ListEnd::Cut) c64::RaiseStop(c64::kReadPastEnd, std::source_location::current());
  // Machine code loaded with the program is no part of the listing: say so.
  if (input.IsTerminal()) return;
  // The feeding loop stopped at the end of the program, so the rest is read only to be counted.
  for (std::string_view piece; !(piece = input.ReadSome()).empty();) bytesRead += piece.size();
  // With 500 bytes read and 420 consumed by the lister, the note speaks of 80 bytes. The rest of
  // the piece in which the program ended is in that count, since `bytesRead` grows by whole
  // pieces.
  if (const uint64_t after = bytesRead - lister.BytesConsumed(); after > 0) {
    std::string count = c64::NumberToText(static_cast<int64_t>(after));
    count += " bytes after the end of the program are not in ";
    c64::WriteNote(console, count, outputName, ".");
  }
}

int Run(int argc, const char* const* argv, const c64::RunPorts& ports) {
  return c64::RunProgram<CommandLine>(
      argc, argv, ports, kTexts, kBanner, &ReadCommandLine,
      [](const CommandLine& commandLine, c64::InputFile& input, c64::RunContext& run) {
        const std::string inputName(commandLine.fileName);
        // True means the input was dealt with as an image, even if nothing was listed. After false
        // the input stands at its start again, where ConvertProgram expects the load address.
        if (ListIfImage(input, inputName, {commandLine.options, commandLine.checksum}, run.console,
                        run.files)) {
          return;
        }
        // For demo.prg this gives demo.txt and demo.ref; the second name is used only when the
        // checksum's form asks for a table.
        const std::string baseName = c64::SplitFileName(inputName).name;
        ConvertProgram(input, inputName, baseName + ".txt", commandLine.options, run.console,
                       run.files, commandLine.checksum, baseName + ".ref");
      });
}

}  // namespace baslist
