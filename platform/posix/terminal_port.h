// The POSIX terminal port over the system calls it is handed, for the tests
// that make its reads, writes and waits fail or come back short. The calls
// that set the terminal's mode and follow the job's foreground need a
// terminal and are made directly. OpenTerminalPort() is the same port over
// the calls themselves.
#pragma once

#include <memory>

#include "platform/posix/system_calls.h"
#include "ports/terminal_port.h"

namespace c64::posix {

// `calls` must outlive the port.
std::unique_ptr<TerminalPort> OpenTerminalPort(SystemCalls& calls);

}  // namespace c64::posix
