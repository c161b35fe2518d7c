#include "baspack/driver.h"

#include <vector>

#include "baspack/image_output.h"
#include "core/file_names.h"
#include "run/console_conversion.h"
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
    "  -d IMAGE   also put the program on the disk image IMAGE (.d64), made if missing",
    "  --help     show this text",
    "  --version  show the version",
};

}  // namespace

std::optional<CommandLine> ReadCommandLine(std::span<const std::string_view> all) {
  const std::optional<ImageOption> image = TakeImageOption(all);
  if (!image) return std::nullopt;
  const std::span<const std::string_view> arguments(image->rest);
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
  line.imageName = image->imageName;
  return line;
}

void ConvertListing(c64::InputFile& input, const std::string& baseName, c64::PackOptions options,
                    c64::Console& console, c64::FileSystem& files, std::string_view imageName) {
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
  ImageOutput image(imageName, baseName, console, files);
  if (!image.Check(input, listingName, programName)) return;

  const int progressRow = console.CursorRow() - 2;
  console.WriteLineEnd();
  console.WriteLineEnd();

  c64::OutputFile listing(files);
  if (writeListing) listing.Create(listingName);
  c64::OutputFile program(files);
  program.Create(programName);

  if (input.IsTerminal()) console.LendTerminalForInput();
  c64::ConsoleConversion conversion(console, progressRow, &program, &listing);
  c64::ConversionSink& sink = image.Around(conversion);
  c64::Packer packer(input.Size(), {.withListing = writeListing, .withNames = options.withNames});
  for (std::string_view piece; !packer.TextEnded() && !(piece = input.ReadSome()).empty();) {
    packer.Feed(piece, sink);
  }
  packer.Finish(sink);
  image.PutInPlaceWith(listing, program);  // NAME.out first, the image last
  input.Close();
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
                   ports.files, commandLine->imageName);
  });
}

}  // namespace baspack
