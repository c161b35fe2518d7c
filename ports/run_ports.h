// The ports a run reaches the system through, handed to a program by the
// platform's entry point (the system's own) or by a test (fakes).
#pragma once

#include <functional>
#include <memory>

#include "ports/file_system.h"
#include "ports/process.h"
#include "ports/terminal_port.h"

namespace c64 {

struct RunPorts {
  FileSystem& files;
  ProcessPort& process;
  std::function<std::unique_ptr<TerminalPort>()> openTerminal;
};

}  // namespace c64
