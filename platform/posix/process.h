// The POSIX process port over the system calls it is handed, for the tests
// that make its calls fail or come back short, and what the POSIX entry point
// does before the program starts. SystemProcess() is the same port over the
// calls themselves.
#pragma once

#include <memory>

#include "platform/posix/system_calls.h"
#include "ports/process.h"

namespace c64::posix {

// `calls` must outlive the port. `startedWithoutOutput`: standard output is
// the null device that MendStandardStreams put there, so that every text
// written to it is a failure (162).
std::unique_ptr<ProcessPort> ProcessPortOver(SystemCalls& calls, bool startedWithoutOutput);

// Standard input, output or error that the program was started without are
// opened on the null device in their place, before the program opens
// anything else: no console text, key read or stop message ever goes to or
// comes from a file the program opened itself. False when one of them could
// not be mended (no null device, as in a bare chroot): the program must then
// end before it opens any file, as the first file would take its place, with
// the status of any other failure (162): nothing can be written safely.
// `outputMended` tells whether standard output was one of them.
bool MendStandardStreams(SystemCalls& calls, bool& outputMended);
// The same over the system's calls; SystemProcess() learns what was mended.
bool MendStandardStreams();

}  // namespace c64::posix
