// Error numbers from Windows error codes (GetLastError).
#pragma once

#include <cstdint>

namespace c64::windows {

// Codes 2 to 18 are the DOS error numbers and stay as they are (2 file not
// found, 3 path not found, 4 too many open files, 5 access denied, ...); a
// sharing or lock violation is 5, a full disk 101, a read past the end 100,
// and any other failure 162.
uint16_t ErrorNumberOf(unsigned long windowsError);

}  // namespace c64::windows
