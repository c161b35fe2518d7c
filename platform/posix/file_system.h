// The POSIX file-system port over the system calls it is handed, for the
// tests that make those calls fail. SystemFileSystem() is the same port over
// the calls themselves.
#pragma once

#include <memory>

#include "platform/posix/system_calls.h"
#include "ports/file_system.h"

namespace c64::posix {

// `calls` must outlive the port.
std::unique_ptr<FileSystem> FileSystemOver(SystemCalls& calls);

}  // namespace c64::posix
