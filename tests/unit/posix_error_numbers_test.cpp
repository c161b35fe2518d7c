#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/error_numbers.h"
#include "stop/stop.h"
#include "tests/support/scratch_dir.h"

namespace c64::posix {
namespace {

TEST(PosixErrorNumbers, OpenAndWriteFailures) {
  struct Case {
    int err;
    uint16_t forOpen;
    uint16_t forWrite;
  };
  const Case cases[] = {
      {ENOTDIR, kPathNotFound, kPathNotFound},
      {EMFILE, kTooManyOpenFiles, kTooManyOpenFiles},
      {ENFILE, kTooManyOpenFiles, kTooManyOpenFiles},
      {EACCES, kAccessDenied, kAccessDenied},
      {EPERM, kAccessDenied, kAccessDenied},
      {EISDIR, kAccessDenied, kAccessDenied},
      {EROFS, kAccessDenied, kAccessDenied},
      {ETXTBSY, kAccessDenied, kAccessDenied},
      {ENOSPC, kDiskFull, kDiskFull},  // no inode left for a create
      {EDQUOT, kDiskFull, kDiskFull},
      {EFBIG, kGeneralFailure, kDiskFull},
      {EIO, kGeneralFailure, kGeneralFailure},
      {ENXIO, kGeneralFailure, kGeneralFailure},
  };
  SystemCalls calls;
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorNumberForOpen(calls, c.err, "name"), c.forOpen) << c.err;
    EXPECT_EQ(ErrorNumberForWrite(c.err), c.forWrite) << c.err;
  }
}

// A missing file is 2, unless a folder named on its way is missing: 3.
TEST(PosixErrorNumbers, AMissingFileOrAMissingFolder) {
  testing_support::ScratchDir dir;
  dir.Write("file", "x");
  SystemCalls calls;
  EXPECT_EQ(ErrorNumberForOpen(calls, ENOENT, "missing"), kFileNotFound);
  EXPECT_EQ(ErrorNumberForOpen(calls, ENOENT, dir.File("missing")), kFileNotFound);
  EXPECT_EQ(ErrorNumberForOpen(calls, ENOENT, dir.File("nodir/missing")), kPathNotFound);
  EXPECT_EQ(ErrorNumberForOpen(calls, ENOENT, dir.File("file/missing")), kPathNotFound);
  EXPECT_EQ(ErrorNumberForOpen(calls, ENOENT, "/missing"), kFileNotFound);
}

}  // namespace
}  // namespace c64::posix
