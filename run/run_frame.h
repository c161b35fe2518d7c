// The frame of every run: the ports it runs on, help and version, and the
// turning of the stop and the break key into exit statuses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "files/files.h"
#include "ports/process.h"
#include "ports/run_ports.h"
#include "run/command_line.h"
#include "run/report_spool.h"
#include "run/run_outcome.h"

namespace c64 {

// The release of both programs, from the project's version in the build.
std::string_view ReleaseVersion();

// What a program says about itself: `--help` writes the usage lines (their
// first one showing every option of `options`), an empty line and the lines
// on the options; `--version` the banner's name line and the release
// ("BASPACK V1.0 (release 1.3.0)"). `command` is the program's name as typed
// ("baspack"), which a wrong command line's fault line names.
struct ProgramTexts {
  std::span<const std::string_view> usage;
  std::string_view usageName;  // "BASPACK", as the usage line names it
  std::span<const OptionRow> options;
  std::string_view nameLine;
  std::string_view command;
};

// `--help` (or `-h`) or `--version` as the first and only argument: writes
// its text to standard output, each line ended by LF, and gives the exit
// status; no console, no file. Empty for any other command line.
std::optional<int> AnswerHelpOrVersion(std::span<const std::string_view> arguments,
                                       const ProgramTexts& texts, ProcessPort& process);

// What a run writes to standard output once it has ended normally and the
// console's text has ended: the reasons report of -v, which may be long,
// then `standardOutput`; and what the run did, which gives its exit status.
struct RunReport {
  std::string standardOutput;
  std::optional<ReportSpool> reasons;
  RunOutcome outcome;
};

// What the body of a run works with: the console, the files on the run's
// ports (the console's held text goes out before any of them waits), and the
// report.
struct RunContext {
  Console& console;
  const FilePorts& files;
  RunReport& report;
};

// Sets the console up, runs `body`, and returns the exit status: the
// outcome's (0, 1 or 2), the error number after the stop ("Runtime error NNN at SSSS:OOOO." on
// standard output; 203 when memory ran out), or 255 after the break key. The console is released
// first; after a normal end the report follows on standard output (a report that did not arrive
// ends with its error number).
int RunWithConsole(const RunPorts& ports, const std::function<void(RunContext&)>& body);

// A program's command line as its driver reads it, or the fault line that
// says what is wrong with it.
template <typename CommandLine>
struct CommandLineOf {
  std::optional<CommandLine> line;
  std::string fault;
};

// The run both programs share, on `ports`: help and version, the banner,
// the usage text and its fault line for a command line that `fileNameOf`
// reads no file name from (it gives the fault line then), the input's trial
// open and the message for a missing input; then `convert` with the open
// input. Returns the exit status.
struct ProgramRun {
  ProgramTexts texts;
  std::span<const std::string_view> banner;
  std::function<std::optional<std::string_view>(std::span<const std::string_view>, std::string&)>
      fileNameOf;
  std::function<void(InputFile&, RunContext&)> convert;
};
int RunProgram(int argc, const char* const* argv, const RunPorts& ports, const ProgramRun& run);

// The same for a program whose command line `read` gives a CommandLine with
// its `fileName`: `convert` gets the command line read.
template <typename CommandLine>
int RunProgram(int argc, const char* const* argv, const RunPorts& ports, const ProgramTexts& texts,
               std::span<const std::string_view> banner,
               CommandLineOf<CommandLine> (*read)(std::span<const std::string_view>),
               const std::function<void(const CommandLine&, InputFile&, RunContext&)>& convert) {
  std::optional<CommandLine> commandLine;
  return RunProgram(
      argc, argv, ports,
      {.texts = texts,
       .banner = banner,
       .fileNameOf = [&](std::span<const std::string_view> arguments,
                         std::string& fault) -> std::optional<std::string_view> {
         CommandLineOf<CommandLine> got = read(arguments);
         commandLine = std::move(got.line);
         fault = std::move(got.fault);
         if (!commandLine) return std::nullopt;
         return commandLine->fileName;
       },
       .convert = [&](InputFile& input, RunContext& run) { convert(*commandLine, input, run); }});
}

}  // namespace c64
