#include "baslist/driver.h"

#include <string_view>
#include <vector>

#include "baslist/line_decoder.h"
#include "common/dialogue.h"
#include "common/names_numbers.h"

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

// The load address 0x0801, low byte first.
constexpr uint8_t kLoadAddressLow = 0x01;
constexpr uint8_t kLoadAddressHigh = 0x08;

}  // namespace

void ConvertProgram(c64::InputFile& input, const std::string& outputName, c64::Console& console) {
  input.Restart();
  if (input.ReadByte() != kLoadAddressLow) return;
  if (input.ReadByte() != kLoadAddressHigh) return;
  if (c64::RefuseOutputOverInput(input, outputName, console)) return;
  if (!c64::MayReplace(outputName, console)) return;

  const auto progressRow = static_cast<uint8_t>(console.CursorRow() - 1);
  console.WriteLineEnd();
  c64::OutputFile listing;
  listing.Create(outputName);
  std::string line;
  while (DecodeLine(input, progressRow, line, console)) {
    listing.Write(line);
    listing.WriteLineEnd();
  }
  listing.Close();
}

int Run(int argc, const char* const* argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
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
    ConvertProgram(input, c64::SplitFileName(inputName).name + ".txt", console);
  });
}

}  // namespace baslist
