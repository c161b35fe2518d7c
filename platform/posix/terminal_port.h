// The POSIX terminal port over the system calls it is handed, for the tests
// that make any of its calls fail or come back short: reads, writes and
// waits, the terminal's mode, the job's foreground, the window's size. Only
// the signal handlers make their calls directly. OpenTerminalPort() is the
// same port over the calls themselves.
#pragma once

#include <memory>

#include "platform/posix/system_calls.h"
#include "ports/terminal_port.h"

namespace c64::posix {

// `calls` must outlive the port.
std::unique_ptr<TerminalPort> OpenTerminalPort(SystemCalls& calls);

}  // namespace c64::posix
