// The POSIX file-system port over the system calls it is handed, for the
// tests that make those calls fail. SystemFileSystem() is the same port over
// the calls themselves. And the removal of a file that a signal handler may
// make.
#pragma once

#include <memory>

#include "platform/posix/system_calls.h"
#include "ports/file_system.h"

namespace c64::posix {

// `calls` must outlive the port.
std::unique_ptr<FileSystem> FileSystemOver(SystemCalls& calls);

// Removes the file `name` from a signal handler: async-signal-safe, no
// allocation, errors ignored (a FileRemover, handed to the abrupt end's
// cleanup). `name` as CreateTemporaryBeside gave it.
void RemoveFileFromSignal(const char* name) noexcept;

}  // namespace c64::posix
