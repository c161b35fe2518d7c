// Output temporaries that must not outlive the run: whatever ends it, an
// output is either complete under its own name or untouched. OutputFile notes
// each temporary here while it exists, and hands the removal to the process
// port (SetAbruptEndCleanup), so that the handlers of fatal signals remove it
// too.
#pragma once

#include <string>

#include "ports/process.h"

namespace c64 {

// Notes the temporary `name` for removal by a signal. False when the table
// (room for more temporaries than a run has outputs) is full.
bool NoteTemporary(const std::string& name);
// The temporary was put in place or removed: a signal leaves its name alone.
// Called with signals held (SignalsHeld), as the Windows console's handler
// runs on a thread of its own and must not read a name being freed.
void ForgetTemporary(const std::string& name);

// Removes every temporary still noted with the platform's `removeFile`.
// Async-signal-safe: the handlers of fatal signals call it before the
// process ends.
void RemoveTemporariesFromSignal(FileRemover removeFile) noexcept;

}  // namespace c64
