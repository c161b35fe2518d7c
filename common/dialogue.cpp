#include "common/dialogue.h"

#include <new>

#include "common/process.h"
#include "common/stop.h"
#include "common/terminal_codes.h"
#include "core/names_numbers.h"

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

bool RefuseOutputOverInput(const InputFile& input, const std::string& outputName,
                           Console& console) {
  if (!input.IsSameFile(outputName)) return false;
  WriteFileError(console, outputName, "` is the input file itself!");
  return true;
}

bool RefuseOutputsThatAreOneFile(const std::string& first, const std::string& second,
                                 Console& console) {
  if (!AreOneFile(first, second)) return false;
  WriteFileError(console, first,
                 "` is the same file as `" + NameAsShown(second, console.ShowsUtf8()) + "`!");
  return true;
}

std::string OutputBaseName(std::string_view inputName) {
  const size_t separator = inputName.find_last_of("/\\:");
  std::string_view namePart =
      separator == std::string_view::npos ? inputName : inputName.substr(separator + 1);
  namePart = namePart.substr(0, namePart.find('.'));
  return SplitFileName(namePart).name;
}

std::string ProgressFigure(int32_t percent) {
  return "converting file: " + NumberToText(percent) + "%";
}

bool MayReplace(const std::string& outputName, Console& console) {
  if (!OutputExists(outputName)) return true;
  console.DiscardTypedAhead();  // a key typed for something else never replaces a file
  console.Write("File `");
  console.Write(NameAsShown(outputName, console.ShowsUtf8()));
  console.Write("` exists. Shall it be overwritten (y/n)?");
  console.WriteLineEnd();
  return console.ReadKey() == 'y';
}

std::optional<int> AnswerHelpOrVersion(std::span<const std::string_view> arguments,
                                       std::span<const std::string_view> usage,
                                       std::string_view nameLine) {
  if (arguments.size() != 1) return std::nullopt;
  std::string text;
  if (arguments[0] == "--help") {
    for (const std::string_view line : usage) (text += line) += '\n';
  } else if (arguments[0] == "--version") {
    (text += nameLine) += '\n';
  } else {
    return std::nullopt;
  }
  // A text that did not arrive is a failure, not a success.
  return WriteToStandardOutput(text);
}

void ConsoleConversion::WriteProgram(std::string_view bytes) {
  if (program_ != nullptr) program_->Write(bytes);
}

void ConsoleConversion::WriteListing(std::string_view bytes) {
  if (listing_ != nullptr) listing_->Write(bytes);
}

void ConsoleConversion::Report(const Event& event) {
  if (event.kind == Event::Kind::Progress) {
    if (event.percent != figurePercent_) {
      figurePercent_ = event.percent;
      figure_ = ProgressFigure(event.percent);
    }
    console_.ShowProgress(progressRow_, figure_);
  } else {
    console_.Write(InvalidLineMessage(event.errorCount));
    console_.ClearToRowEnd();
    console_.WriteLineEnd();
  }
}

int RunWithConsole(const std::function<void(Console&)>& body) {
  Console console;
  try {
    body(console);
    console.Release();
    return 0;
  } catch (const Stop& stop) {
    console.Release();
    WriteToStandardOutput(StopMessage(stop));  // nowhere to report its own failure
    return stop.errorNumber;
  } catch (const std::bad_alloc&) {
    // Memory ran out (a limit on the process, a machine full): the stop, as
    // for any failure the run cannot go on from; the outputs' temporaries
    // went with the unwinding, and what they held is free again.
    const Stop stop{kHeapOverflow, CallSiteOf(SourcePlace::Here())};
    console.Release();
    WriteToStandardOutput(StopMessage(stop));
    return stop.errorNumber;
  } catch (const BreakKey&) {
    console.AcknowledgeBreak();  // when a file operation, not the console, met it
    console.Release();
    return kBreakExitStatus;
  }
}

}  // namespace c64
