#include "baslist/driver.h"

#include <string_view>
#include <vector>

#include "baslist/image_listing.h"
#include "core/file_names.h"
#include "run/console_conversion.h"
#include "run/messages.h"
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

constexpr std::string_view kOptions[] = {
    "  -c         write control codes by name ({clr}): <FileName>.txt is plain ASCII",
    "  --help     show this text",
    "  --version  show the version",
};

}  // namespace

std::optional<CommandLine> ReadCommandLine(std::span<const std::string_view> arguments) {
  if (arguments.size() == 1) return CommandLine{{}, arguments[0]};
  if (arguments.size() == 2 && arguments[0] == "-c") {
    return CommandLine{{.withNames = true}, arguments[1]};
  }
  return std::nullopt;
}

void ConvertProgram(c64::InputFile& input, const std::string& outputName, c64::ListOptions options,
                    c64::Console& console, c64::FileSystem& files) {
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
  if (!c64::MayReplace(outputName, console, files)) return;

  const int progressRow = console.CursorRow() - 1;
  console.WriteLineEnd();
  c64::OutputFile listing(files);
  listing.Create(outputName);
  if (input.IsTerminal()) console.LendTerminalForInput();
  c64::ConsoleConversion conversion(console, progressRow, nullptr, &listing);
  c64::Lister lister(input.Size(), options);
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
    if (ListIfImage(input, inputName, commandLine->options, console, ports.files)) return;
    ConvertProgram(input, c64::SplitFileName(inputName).name + ".txt", commandLine->options,
                   console, ports.files);
  });
}

}  // namespace baslist
