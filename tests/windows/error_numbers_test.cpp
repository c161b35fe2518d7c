/*
 * Checks the mapping from Windows error codes to DOS error numbers with one table: some low codes
 * keep their value, sharing and lock violations become 5, end of file 100, a full disk 101, and
 * the remaining rows 162.
 */
#include "platform/windows/error_numbers.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace c64::windows {
namespace {

TEST(ErrorNumbers, DosCodesPassOthersAreMapped) {
  const std::pair<DWORD, uint16_t> cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},     {ERROR_PATH_NOT_FOUND, 3}, {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},      {ERROR_INVALID_HANDLE, 6}, {ERROR_NO_MORE_FILES, 18},
      {ERROR_SHARING_VIOLATION, 5},  {ERROR_LOCK_VIOLATION, 5}, {ERROR_HANDLE_EOF, 100},
      {ERROR_HANDLE_DISK_FULL, 101}, {ERROR_DISK_FULL, 101},    {ERROR_SUCCESS, 162},
      {ERROR_INVALID_FUNCTION, 162},  // 1 is below the DOS range
      {ERROR_WRITE_PROTECT, 162},     // 19 is above it
      {ERROR_BROKEN_PIPE, 162},      {ERROR_INVALID_NAME, 162}, {0xFFFFFFFF, 162},
  };
  // Printing the code tells which row failed.
  for (const auto& [code, number] : cases) EXPECT_EQ(ErrorNumberOf(code), number) << code;
}

}  // namespace
}  // namespace c64::windows
