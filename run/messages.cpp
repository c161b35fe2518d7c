#include "run/messages.h"

#include "console/cursor_model.h"
#include "console/names_shown.h"
#include "core/numbers.h"

namespace c64 {

void WriteLines(Console& console, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    console.Write(line);
    console.WriteLineEnd();
  }
}

void WriteFileError(Console& console, std::string_view name, std::string_view after) {
  console.WriteChar(kBell);
  console.Write("ERROR: File `");
  console.Write(NameAsShown(name, console.ShowsUtf8()));
  console.Write(after);
  console.WriteLineEnd();
}

void WriteNote(Console& console, std::string_view before, std::string_view name,
               std::string_view after) {
  console.Write("NOTE: ");
  console.Write(before);
  console.Write(NameAsShown(name, console.ShowsUtf8()));
  console.Write(after);
  console.WriteLineEnd();
}

bool RefuseOutputOverInput(const InputFile& input, const std::string& outputName,
                           Console& console) {
  if (!input.IsSameFile(outputName)) return false;
  WriteFileError(console, outputName, "` is the input file itself!");
  return true;
}

bool RefuseOutputsThatAreOneFile(const std::string& first, const std::string& second,
                                 Console& console, FileSystem& files) {
  if (!AreOneFile(first, second, files)) return false;
  WriteFileError(console, first,
                 "` is the same file as `" + NameAsShown(second, console.ShowsUtf8()) + "`!");
  return true;
}

std::string ProgressFigure(int32_t percent) {
  return "converting file: " + NumberToText(percent) + "%";
}

bool MayReplace(const std::string& outputName, Console& console, FileSystem& files) {
  if (!OutputExists(outputName, files)) return true;
  console.DiscardTypedAhead();  // a key typed for something else never replaces a file
  console.Write("File `");
  console.Write(NameAsShown(outputName, console.ShowsUtf8()));
  console.Write("` exists. Shall it be overwritten (y/n)?");
  console.WriteLineEnd();
  return console.ReadKey() == 'y';
}

}  // namespace c64
