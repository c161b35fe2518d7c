// How a failed POSIX call's errno becomes the error number the programs
// report: the mapping the POSIX file system port hands up.
#pragma once

#include <cstdint>
#include <string>

#include "platform/posix/system_calls.h"

namespace c64::posix {

// errno of a failed open, status, read, remove or close. `path` tells "file
// missing" (2) from "a folder in the path missing" (3), asked of `calls`.
uint16_t ErrorNumberForOpen(SystemCalls& calls, int err, const std::string& path);
// errno of a failed write, sync or rename: a full disk or an over-large file is 101.
uint16_t ErrorNumberForWrite(int err);

}  // namespace c64::posix
