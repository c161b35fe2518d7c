// The break key and the abrupt ends of a run on Windows. The console calls
// its control handler on a thread of its own, so the break key only sets the
// break flag and wakes a wait on the console; the console acts on the flag,
// read through the process port, at its next write or key read. Closing the console window, logging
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

// The break key's flag, which the control handler sets (RequestBreak) from
// its own thread; the process port reads and clears it.
void RequestBreak();
bool BreakRequested();
void ClearBreak();

// While held, the end of the process waits: outputs are put in place whole.
void HoldInterrupts();
void ReleaseInterrupts();

// What the end of the process does first, whether the handlers are
// installed yet or not (the process port's SetAbruptEndCleanup).
void SetAbruptEndCleanup(AbruptEndCleanup cleanup);

}  // namespace c64::windows
