#include "common/dialogue.h"

#include <unistd.h>

#include "common/stop.h"
#include "common/terminal_codes.h"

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
  console.Write(name);
  console.Write(after);
  console.WriteLineEnd();
}

bool RefuseOutputOverInput(const InputFile& input, const std::string& outputName,
                           Console& console) {
  if (!input.IsSameFile(outputName)) return false;
  WriteFileError(console, outputName, "` is the input file itself!");
  return true;
}

bool MayReplace(const std::string& outputName, Console& console) {
  if (!OutputExists(outputName)) return true;
  console.Write("File `");
  console.Write(outputName);
  console.Write("` exists. Shall it be overwritten (y/n)?");
  console.WriteLineEnd();
  return console.ReadKey() == 'y';
}

int RunWithConsole(const std::function<void(Console&)>& body) {
  Console console;
  try {
    body(console);
    console.Release();
    return 0;
  } catch (const Stop& stop) {
    console.Release();
    const std::string message = StopMessage(stop);
    [[maybe_unused]] const ssize_t wrote = ::write(STDOUT_FILENO, message.data(), message.size());
    return stop.errorNumber;
  } catch (const BreakKey&) {
    console.AcknowledgeBreak();  // when a file operation, not the console, met it
    console.Release();
    return kBreakExitStatus;
  }
}

}  // namespace c64
