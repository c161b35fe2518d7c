#include "run/run_frame.h"

#include <new>
#include <vector>

#include "console/names_shown.h"
#include "files/files.h"
#include "run/messages.h"
#include "stop/stop.h"

namespace c64 {

std::string_view ReleaseVersion() {
  return BASPACK_RELEASE;
}

std::optional<int> AnswerHelpOrVersion(std::span<const std::string_view> arguments,
                                       const ProgramTexts& texts, ProcessPort& process) {
  if (arguments.size() != 1) return std::nullopt;
  std::string text;
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    ((((text += "Usage:  ") += texts.usageName) += ' ') += OptionsInBrackets(texts.options)) +=
        "<FileName.Extension>\n";
    for (const std::string_view line : texts.usage.subspan(1)) (text += line) += '\n';
    text += '\n';
    for (const std::string& line : OptionHelpLines(texts.options)) (text += line) += '\n';
  } else if (arguments[0] == "--version") {
    ((((text += texts.nameLine) += " (release ") += ReleaseVersion()) += ")") += '\n';
  } else {
    return std::nullopt;
  }
  // A text that did not arrive is a failure, not a success.
  return process.WriteToStandardOutput(text);
}

int RunWithConsole(const RunPorts& ports, const std::function<void(RunContext&)>& body) {
  Console console(ports.openTerminal(), ports.process);
  // Before a file operation waits, the text the console holds goes out; a
  // folder's lock held long by another program is named.
  const FilePorts files{ports.files, ports.process, [&console] { console.FlushHeld(); },
                        [&console](const std::string& folder) {
                          console.Write("Waiting for the folder `" +
                                        NameAsShown(folder, console.ShowsUtf8()) +
                                        "`, which another program holds locked...");
                          console.WriteLineEnd();
                          console.FlushHeld();
                        }};
  try {
    RunReport report;
    RunContext run{console, files, report};
    body(run);
    console.Release();
    // A report that did not arrive ends the run with its error number.
    if (report.reasons) {
      if (const uint16_t error = report.reasons->CopyToStandardOutput(); error != 0) return error;
    }
    if (!report.standardOutput.empty()) {
      if (const uint16_t error = ports.process.WriteToStandardOutput(report.standardOutput);
          error != 0) {
        return error;
      }
    }
    return report.outcome.ExitStatus();
  } catch (const Stop& stop) {
    console.Release();
    ports.process.WriteToStandardOutput(StopMessage(stop));  // nowhere to report its own failure
    return stop.errorNumber;
  } catch (const std::bad_alloc&) {
    // Memory ran out (a limit on the process, a machine full): the stop, as
    // for any failure the run cannot go on from; the outputs' temporaries
    // went with the unwinding, and what they held is free again.
    const Stop stop{kHeapOverflow, CallSiteOf(std::source_location::current())};
    console.Release();
    ports.process.WriteToStandardOutput(StopMessage(stop));
    return stop.errorNumber;
  } catch (const BreakKey&) {
    console.AcknowledgeBreak();  // when a file operation, not the console, met it
    console.Release();
    return kBreakExitStatus;
  }
}

int RunProgram(int argc, const char* const* argv, const RunPorts& ports, const ProgramRun& run) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (const auto status = AnswerHelpOrVersion(arguments, run.texts, ports.process)) {
    return *status;
  }
  return RunWithConsole(ports, [&](RunContext& context) {
    WriteLines(context.console, run.banner);
    std::string fault;
    const std::optional<std::string_view> fileName = run.fileNameOf(arguments, fault);
    if (!fileName) {
      WriteLines(context.console, run.texts.usage);
      context.console.Write(fault);
      context.console.WriteLineEnd();
      return;
    }
    const std::string inputName(*fileName);
    InputFile input(context.files);
    if (input.TrialOpen(inputName) != 0) {
      WriteFileError(context.console, inputName, "` not in current directory!");
      return;
    }
    run.convert(input, context);
  });
}

}  // namespace c64
