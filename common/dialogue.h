// What both programs say to the user and how a run ends: the banner and usage
// lines, the file messages and the overwrite question, and the frame that
// turns the stop and the break key into exit statuses.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/files.h"
#include "core/convert.h"

namespace c64 {

// Each text followed by a line end.
void WriteLines(Console& console, std::span<const std::string_view> lines);

// The bell, "ERROR: File `", the name as typed with its control characters
// shown as '?' (NameAsShown), then `after` and a line end.
void WriteFileError(Console& console, std::string_view name, std::string_view after);

// Replacing an output that is the input itself would empty the input before it
// has been read: says so and returns true when `outputName` names the input.
bool RefuseOutputOverInput(const InputFile& input, const std::string& outputName, Console& console);

// Two outputs that are one file would overwrite each other: says so and
// returns true when `first` and `second` lead to the same existing file.
bool RefuseOutputsThatAreOneFile(const std::string& first, const std::string& second,
                                 Console& console);

// NAME, what the outputs are named after: the input's name part (no folder,
// no extension) cut to 8 characters. Only the name part decides whether they
// count as UTF-8 characters or as bytes, so that a folder or an extension
// that is not valid UTF-8 never cuts a UTF-8 name in the middle of a
// character.
std::string OutputBaseName(std::string_view inputName);

// "converting file: " followed by a whole number of per cent and "%".
std::string ProgressFigure(int32_t percent);

// Asks before an existing output is replaced (its name shown as by
// WriteFileError); only a lower-case y says yes.
// True when the output may be written.
bool MayReplace(const std::string& outputName, Console& console);

// `--help` or `--version` as the first and only argument: writes the usage
// lines or the banner's name line to standard output, each ended by LF, and
// gives the exit status; no console, no file. Empty for any other command line.
std::optional<int> AnswerHelpOrVersion(std::span<const std::string_view> arguments,
                                       std::span<const std::string_view> usage,
                                       std::string_view nameLine);

// Where a conversion's bytes and events go in a console program: the output
// files, and the progress figure and invalid-line messages on the console.
class ConsoleConversion final : public ConversionSink {
 public:
  ConsoleConversion(Console& console, int progressRow, OutputFile* program, OutputFile* listing)
      : console_(console), progressRow_(progressRow), program_(program), listing_(listing) {}
  void WriteProgram(std::string_view bytes) override;
  void WriteListing(std::string_view bytes) override;
  void Report(const Event& event) override;

 private:
  Console& console_;
  int progressRow_;
  // Most lines repeat the figure of the line before: its text is made once.
  int32_t figurePercent_ = -1;
  std::string figure_;
  OutputFile* program_;
  OutputFile* listing_;
};

// Sets the console up, runs `body`, and returns the exit status: 0, the error
// number after the stop ("Runtime error NNN at SSSS:OOOO." on standard
// output; 203 when memory ran out), or 255 after the break key. The console
// is released first.
int RunWithConsole(const std::function<void(Console&)>& body);

}  // namespace c64
