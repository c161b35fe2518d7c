// What the ports report besides their results: the error number of a failed
// operation, as the DOS file system numbered them.
#pragma once

#include <cstdint>

namespace c64 {

enum ErrorNumber : uint16_t {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadPastEnd = 100,
  kDiskFull = 101,
  kGeneralFailure = 162,
  kHeapOverflow = 203,  // memory ran out
};

}  // namespace c64
