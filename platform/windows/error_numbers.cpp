#include "platform/windows/error_numbers.h"

#include "ports/error_numbers.h"

namespace c64::windows {

namespace {

// Windows error codes with a DOS error number other than their own.
struct Mapped {
  unsigned long windowsError;
  uint16_t errorNumber;
};
constexpr Mapped kMapped[] = {
    {32, kAccessDenied},  // ERROR_SHARING_VIOLATION
    {33, kAccessDenied},  // ERROR_LOCK_VIOLATION
    {38, kReadPastEnd},   // ERROR_HANDLE_EOF
    {39, kDiskFull},      // ERROR_HANDLE_DISK_FULL
    {112, kDiskFull},     // ERROR_DISK_FULL
};

constexpr unsigned long kFirstDosCode = 2;
constexpr unsigned long kLastDosCode = 18;

}  // namespace

uint16_t ErrorNumberOf(unsigned long windowsError) {
  if (windowsError >= kFirstDosCode && windowsError <= kLastDosCode) {
    return static_cast<uint16_t>(windowsError);
  }
  for (const Mapped& mapped : kMapped) {
    if (mapped.windowsError == windowsError) return mapped.errorNumber;
  }
  return kGeneralFailure;
}

}  // namespace c64::windows
