#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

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

// Which of 2 and 3 a missing file is, from what the status of its folder
// says: a folder there, something else, nothing (or a status refused), or,
// for a name without a folder, the current folder removed while the run was
// in it (no link left to it).
class FolderStatusCalls final : public SystemCalls {
 public:
  enum class Answer { Folder, File, RemovedFolder, Missing, Refused };
  Answer answer = Answer::Folder;
  std::string asked;

  int Stat(const char* path, struct stat* info) override {
    asked = path;
    *info = {};
    switch (answer) {
      case Answer::Missing:
        errno = ENOENT;
        return -1;
      case Answer::Refused:
        errno = EACCES;
        return -1;
      case Answer::File:
        info->st_mode = S_IFREG | 0644;
        info->st_nlink = 1;
        return 0;
      case Answer::RemovedFolder:
        info->st_mode = S_IFDIR | 0755;
        return 0;
      case Answer::Folder:
        info->st_mode = S_IFDIR | 0755;
        info->st_nlink = 2;
        return 0;
    }
    return 0;
  }
};

TEST(PosixErrorNumbers, AMissingFileByTheStatusOfItsFolder) {
  using Answer = FolderStatusCalls::Answer;
  struct Case {
    const char* path;
    Answer answer;
    const char* asked;
    uint16_t expected;
  };
  const Case cases[] = {
      {"name", Answer::Folder, ".", kFileNotFound},
      {"name", Answer::RemovedFolder, ".", kPathNotFound},
      {"name", Answer::Refused, ".", kFileNotFound},
      {"dir/name", Answer::Folder, "dir", kFileNotFound},
      {"dir/name", Answer::File, "dir", kPathNotFound},
      {"dir/name", Answer::Missing, "dir", kPathNotFound},
      {"dir/name", Answer::Refused, "dir", kPathNotFound},
      {"/name", Answer::Folder, "/", kFileNotFound},
      {"a/b/name", Answer::Folder, "a/b", kFileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FolderStatusCalls calls;
    calls.answer = c.answer;
    EXPECT_EQ(ErrorNumberForOpen(calls, ENOENT, c.path), c.expected);
    EXPECT_EQ(calls.asked, c.asked);
  }
}

}  // namespace
}  // namespace c64::posix
