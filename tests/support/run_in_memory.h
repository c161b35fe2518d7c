// A driver run in memory on ports the test hands it: a fake terminal, a file
// system of the test's choosing, and a process of the test's own that
// gathers standard output. Nothing touches the disk.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "ports/file_system.h"
#include "ports/run_ports.h"
#include "tests/support/fake_process.h"
#include "tests/support/fake_terminal.h"

namespace testing_support {

struct Ran {
  int status = 0;
  std::string screen;          // what the console sent
  std::string standardOutput;  // what the run wrote there
  int signalsHeld = 0;         // holds of signals not released at the end
};

// Runs `program` (baspack::Run or baslist::Run) on `files` as `arguments`,
// with `keys` typed on the terminal.
template <typename Program>
Ran RunInMemory(Program program, std::vector<const char*> arguments, const std::string& keys,
                c64::FileSystem& files) {
  FakeTerminalState terminal;
  terminal.cursorAnswer = c64::ScreenPosition{1, 10};
  terminal.TerminalSends(keys, std::chrono::milliseconds{1000});
  FakeProcess process;
  const c64::RunPorts ports{files, process, [&] { return FakeTerminal(terminal); }};
  arguments.insert(arguments.begin(), "program");
  Ran ran;
  ran.status = program(static_cast<int>(arguments.size()), arguments.data(), ports);
  ran.screen = terminal.log;
  ran.standardOutput = process.standardOutput;
  ran.signalsHeld = process.holds;
  return ran;
}

}  // namespace testing_support
