// The break key and the abrupt ends of a run on Windows. The console calls
// its control handler on a thread of its own, so the break key only sets the
// flag of ports/break_flag.h and wakes a wait on the console; the console
// acts on the flag at its next write or key read. Closing the console window, logging
// off, shutting down and a crash give the console its modes back and remove
// the run's temporaries before the process ends.
#pragma once

#include <windows.h>

#include "ports/process.h"

namespace c64::windows {

// Installs the handlers, once. `restoreConsole` gives the console its modes
// back; it may run on another thread while the program runs.
void CatchInterrupts(void (*restoreConsole)());

// Signalled when the break key was pressed; a wait that sees it resets it.
HANDLE BreakEvent();

// While held, the end of the process waits: outputs are put in place whole.
void HoldInterrupts();
void ReleaseInterrupts();

// What the end of the process does first, whether the handlers are
// installed yet or not (the process port's SetAbruptEndCleanup).
void SetAbruptEndCleanup(AbruptEndCleanup cleanup);

}  // namespace c64::windows
