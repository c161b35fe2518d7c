#include "baslist/driver.h"

#include <string_view>
#include <vector>

#include "common/dialogue.h"
#include "core/names_numbers.h"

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

}  // namespace

void ConvertProgram(c64::InputFile& input, const std::string& outputName, c64::Console& console) {
  // The load address decides before anything is asked or created.
  std::string head;
  for (std::string_view piece; head.size() < 2 && !(piece = input.ReadSome()).empty();) {
    head += piece;
  }
  const c64::ProgramStart start = c64::CheckProgramStart(head);
  if (start == c64::ProgramStart::NeedMore)
    c64::RaiseStop(c64::kReadPastEnd, c64::SourcePlace::Here());
  if (start == c64::ProgramStart::NotAProgram) return;
  if (c64::RefuseOutputOverInput(input, outputName, console)) return;
  if (!c64::MayReplace(outputName, console)) return;

  const int progressRow = console.CursorRow() - 1;
  console.WriteLineEnd();
  c64::OutputFile listing;
  listing.Create(outputName);
  if (input.IsTerminal()) console.LendTerminalForInput();
  c64::ConsoleConversion conversion(console, progressRow, nullptr, &listing);
  c64::Lister lister(input.Size());
  bool wantsMore = lister.Feed(head, conversion);
  for (std::string_view piece; wantsMore && !(piece = input.ReadSome()).empty();) {
    wantsMore = lister.Feed(piece, conversion);
  }
  const c64::ListEnd end = lister.Finish(conversion);
  // The lines before a cut are rescued: they are put in place before the stop.
  listing.TakeBack(lister.UnfinishedBytes());
  c64::PutInPlace({&listing});
  if (end == c64::ListEnd::Cut) c64::RaiseStop(c64::kReadPastEnd, c64::SourcePlace::Here());
}

int Run(int argc, const char* const* argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (const auto status = c64::AnswerHelpOrVersion(args, kUsage, kBanner[1])) return *status;
  return c64::RunWithConsole([&](c64::Console& console) {
    c64::WriteLines(console, kBanner);
    if (args.size() != 1) {
      c64::WriteLines(console, kUsage);
      return;
    }
    const std::string inputName(args[0]);
    c64::InputFile input;
    if (input.TrialOpen(inputName) != 0) {
      c64::WriteFileError(console, inputName, "` not in current directory!");
      return;
    }
    ConvertProgram(input, c64::OutputBaseName(inputName) + ".txt", console);
  });
}

}  // namespace baslist
