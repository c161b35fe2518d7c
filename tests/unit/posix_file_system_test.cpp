// The POSIX file-system port over system calls that fail or come back short
// where a test says, on a real scratch folder: what the port reports for
// each fault, and that it leaves nothing behind where it promises to.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "files/files.h"
#include "platform/posix/file_system.h"
#include "ports/error_numbers.h"
#include "ports/process.h"
#include "tests/support/scratch_dir.h"

namespace c64::posix {
namespace {

using testing_support::FileEntry;
using testing_support::ReadFile;
using testing_support::ScratchDir;
using Snapshot = std::map<std::string, std::string>;

enum class Call {
  None,
  Open,
  Close,
  Read,
  Write,
  Ftruncate,
  Lseek,
  Fsync,
  Flock,
  Fstat,
  Stat,
  Faccessat,
  Rename,
  RenameWithoutReplacing,
  Link,
  Unlink,
  Fchmod,
  Listxattr,
};

// What goes wrong: calls of `call` (those with a path only where it holds
// `pathPart`) fail with `err` from the `nth` one on, `times` of them.
struct Fault {
  Call call = Call::None;
  int err = 0;
  const char* pathPart = "";
  int nth = 1;
  int times = 1;
};

// The system's own calls, but for the fault, and reads and writes that take
// at most `most` bytes each.
class FaultyCalls final : public SystemCalls {
 public:
  // From now on the fault is met, counted from its first call.
  void Arm(Fault fault) {
    fault_ = fault;
    seen_ = 0;
    failed_ = 0;
  }

  size_t most = SIZE_MAX;
  std::optional<uid_t> user;  // who the run is, if not this process's user

  int Open(const char* path, int flags, mode_t mode) override {
    return Fails(Call::Open, path) ? -1 : SystemCalls::Open(path, flags, mode);
  }
  int Close(int fd) override {
    if (!Fails(Call::Close)) return SystemCalls::Close(fd);
    SystemCalls::Close(fd);  // closed all the same, as Linux does
    return -1;
  }
  ssize_t Read(int fd, void* bytes, size_t count) override {
    return Fails(Call::Read) ? -1 : SystemCalls::Read(fd, bytes, std::min(count, most));
  }
  ssize_t Write(int fd, const void* bytes, size_t count) override {
    return Fails(Call::Write) ? -1 : SystemCalls::Write(fd, bytes, std::min(count, most));
  }
  int Ftruncate(int fd, off_t length) override {
    return Fails(Call::Ftruncate) ? -1 : SystemCalls::Ftruncate(fd, length);
  }
  off_t Lseek(int fd, off_t offset, int whence) override {
    return Fails(Call::Lseek) ? -1 : SystemCalls::Lseek(fd, offset, whence);
  }
  int Fsync(int fd) override { return Fails(Call::Fsync) ? -1 : SystemCalls::Fsync(fd); }
  int Flock(int fd, int operation) override {
    return Fails(Call::Flock) ? -1 : SystemCalls::Flock(fd, operation);
  }
  int Fstat(int fd, struct stat* info) override {
    return Fails(Call::Fstat) ? -1 : SystemCalls::Fstat(fd, info);
  }
  int Stat(const char* path, struct stat* info) override {
    return Fails(Call::Stat, path) ? -1 : SystemCalls::Stat(path, info);
  }
  int Faccessat(int folderFd, const char* path, int mode, int flags) override {
    return Fails(Call::Faccessat, path) ? -1 : SystemCalls::Faccessat(folderFd, path, mode, flags);
  }
  uid_t Geteuid() override { return user ? *user : SystemCalls::Geteuid(); }
  int Rename(const char* from, const char* to) override {
    return Fails(Call::Rename, from) ? -1 : SystemCalls::Rename(from, to);
  }
  int RenameWithoutReplacing(const char* from, const char* to) override {
    return Fails(Call::RenameWithoutReplacing, from)
               ? -1
               : SystemCalls::RenameWithoutReplacing(from, to);
  }
  int Link(const char* existing, const char* added) override {
    return Fails(Call::Link, existing) ? -1 : SystemCalls::Link(existing, added);
  }
  int Unlink(const char* path) override {
    return Fails(Call::Unlink, path) ? -1 : SystemCalls::Unlink(path);
  }
  int Fchmod(int fd, mode_t mode) override {
    return Fails(Call::Fchmod) ? -1 : SystemCalls::Fchmod(fd, mode);
  }
  ssize_t Listxattr(const char* path, char* list, size_t size) override {
    return Fails(Call::Listxattr, path) ? -1 : SystemCalls::Listxattr(path, list, size);
  }

  int FailuresMade() const { return failed_; }

 private:
  bool Fails(Call call, const char* path = "") {
    if (call != fault_.call || std::string_view(path).find(fault_.pathPart) == std::string::npos) {
      return false;
    }
    ++seen_;
    if (seen_ < fault_.nth || seen_ >= fault_.nth + fault_.times) return false;
    ++failed_;
    errno = fault_.err;
    return true;
  }

  Fault fault_;
  int seen_ = 0;
  int failed_ = 0;
};

// What one port operation works on: the scratch folder holds "in" (bytes
// "data") and "out" does not exist.
struct Subject {
  const ScratchDir& dir;
  FileSystem& files;
  FileHandle handle = kNoFile;
  std::string temporary;
};

using Step = uint16_t (*)(Subject&);

uint16_t Nothing(Subject&) {
  return 0;
}
uint16_t OpenIn(Subject& s) {
  return s.files.OpenForReading(s.dir.File("in"), s.handle);
}
uint16_t CreateOut(Subject& s) {
  return s.files.CreateTemporaryBeside(s.dir.File("out"), std::nullopt, s.temporary, s.handle);
}
uint16_t CreateOverIn(Subject& s) {
  FileStatus status;
  if (const uint16_t failed = s.files.StatusOfName(s.dir.File("in"), status)) return failed;
  return s.files.CreateTemporaryBeside(s.dir.File("in"), status.permissions, s.temporary, s.handle);
}
uint16_t CreateOutClosed(Subject& s) {
  const uint16_t created = CreateOut(s);
  if (created != 0) return created;
  const uint16_t closed = s.files.Close(s.handle);
  s.handle = kNoFile;
  return closed;
}
uint16_t ReadSome(Subject& s) {
  char bytes[16];
  size_t got = 0;
  return s.files.Read(s.handle, bytes, sizeof bytes, got);
}
uint16_t WriteSome(Subject& s) {
  size_t wrote = 0;
  return s.files.Write(s.handle, "10 print", 8, wrote);
}
uint16_t Sync(Subject& s) {
  return s.files.Sync(s.handle);
}
uint16_t CloseIt(Subject& s) {
  const uint16_t closed = s.files.Close(s.handle);
  s.handle = kNoFile;
  return closed;
}
uint16_t TruncateIt(Subject& s) {
  return s.files.Truncate(s.handle, 0);
}
uint16_t StatusOfHandle(Subject& s) {
  FileStatus status;
  return s.files.Status(s.handle, status);
}
uint16_t StatusOfIn(Subject& s) {
  FileStatus status;
  return s.files.StatusOfName(s.dir.File("in"), status);
}
uint16_t CheckInWritable(Subject& s) {
  return s.files.CheckWritable(s.dir.File("in"));
}
uint16_t ReplaceOut(Subject& s) {
  return s.files.Replace(s.temporary, s.dir.File("out"));
}
uint16_t LinkIn(Subject& s) {
  std::string name;
  return s.files.LinkBeside(s.dir.File("in"), name);
}
uint16_t RenameIn(Subject& s) {
  std::string name;
  return s.files.RenameBeside(s.dir.File("in"), name);
}
uint16_t RemoveIn(Subject& s) {
  return s.files.Remove(s.dir.File("in"));
}
uint16_t SyncFolder(Subject& s) {
  return s.files.SyncFolderOf(s.dir.File("in"));
}
uint16_t LockFolder(Subject& s) {
  const uint16_t locked = s.files.LockFolderOf(s.dir.File("in"), s.handle, std::nullopt);
  s.files.Unlock(s.handle);
  s.handle = kNoFile;
  return locked;
}

struct Case {
  const char* what;
  Fault fault;
  Step prepare;  // made before the fault is armed
  Step act;
  uint16_t expected;
};

// Every call is made once, after `prepare`; what the port reports is its
// error number, kInterrupted where a signal may end a wait, 0 where the
// fault costs nothing.
TEST(PosixFileSystem, EachFaultOfACallIsReportedAsThePortSays) {
  const Case cases[] = {
      // Signals: a wait or a transfer they cut short is handed up; a close
      // they cut is a close made.
      {"open for reading, EINTR", {Call::Open, EINTR, "/in"}, Nothing, OpenIn, kInterrupted},
      {"read, EINTR", {Call::Read, EINTR}, OpenIn, ReadSome, kInterrupted},
      {"write, EINTR", {Call::Write, EINTR}, CreateOut, WriteSome, kInterrupted},
      {"lock, EINTR", {Call::Flock, EINTR}, Nothing, LockFolder, kInterrupted},
      {"close, EINTR", {Call::Close, EINTR}, CreateOut, CloseIt, 0},
      // A full disk or quota, wherever it shows.
      {"write, ENOSPC", {Call::Write, ENOSPC}, CreateOut, WriteSome, kDiskFull},
      {"write, EDQUOT", {Call::Write, EDQUOT}, CreateOut, WriteSome, kDiskFull},
      {"write, EFBIG", {Call::Write, EFBIG}, CreateOut, WriteSome, kDiskFull},
      {"sync, ENOSPC", {Call::Fsync, ENOSPC}, CreateOut, Sync, kDiskFull},
      {"sync, EDQUOT", {Call::Fsync, EDQUOT}, CreateOut, Sync, kDiskFull},
      {"close, EDQUOT (a network file system)",
       {Call::Close, EDQUOT},
       CreateOut,
       CloseIt,
       kDiskFull},
      {"create, ENOSPC (no inode left)",
       {Call::Open, ENOSPC, "/out."},
       Nothing,
       CreateOut,
       kDiskFull},
      {"create, EDQUOT", {Call::Open, EDQUOT, "/out."}, Nothing, CreateOut, kDiskFull},
      {"rename, ENOSPC", {Call::Rename, ENOSPC}, CreateOutClosed, ReplaceOut, kDiskFull},
      // Other failures, as their error numbers.
      {"read, EIO", {Call::Read, EIO}, OpenIn, ReadSome, kGeneralFailure},
      {"write, EIO", {Call::Write, EIO}, CreateOut, WriteSome, kGeneralFailure},
      {"sync, EIO", {Call::Fsync, EIO}, CreateOut, Sync, kGeneralFailure},
      {"close, EIO", {Call::Close, EIO}, CreateOut, CloseIt, kGeneralFailure},
      {"truncate, EIO", {Call::Ftruncate, EIO}, CreateOut, TruncateIt, kGeneralFailure},
      {"truncate's seek, EINVAL", {Call::Lseek, EINVAL}, CreateOut, TruncateIt, kGeneralFailure},
      {"open for reading, EACCES", {Call::Open, EACCES, "/in"}, Nothing, OpenIn, kAccessDenied},
      {"open for reading, ENOENT", {Call::Open, ENOENT, "/in"}, Nothing, OpenIn, kFileNotFound},
      {"open for reading, EMFILE", {Call::Open, EMFILE, "/in"}, Nothing, OpenIn, kTooManyOpenFiles},
      {"create, EACCES", {Call::Open, EACCES, "/out."}, Nothing, CreateOut, kAccessDenied},
      {"create, EROFS", {Call::Open, EROFS, "/out."}, Nothing, CreateOut, kAccessDenied},
      {"status, EIO", {Call::Fstat, EIO}, OpenIn, StatusOfHandle, kGeneralFailure},
      {"status of a name, EACCES", {Call::Stat, EACCES, "/in"}, Nothing, StatusOfIn, kAccessDenied},
      {"status of a name, ENOTDIR",
       {Call::Stat, ENOTDIR, "/in"},
       Nothing,
       StatusOfIn,
       kPathNotFound},
      {"writable, EROFS", {Call::Faccessat, EROFS}, Nothing, CheckInWritable, kAccessDenied},
      {"writable, EACCES", {Call::Faccessat, EACCES}, Nothing, CheckInWritable, kAccessDenied},
      {"rename, EXDEV", {Call::Rename, EXDEV}, CreateOutClosed, ReplaceOut, kGeneralFailure},
      {"rename, EACCES", {Call::Rename, EACCES}, CreateOutClosed, ReplaceOut, kAccessDenied},
      {"rename, EBUSY", {Call::Rename, EBUSY}, CreateOutClosed, ReplaceOut, kGeneralFailure},
      {"link, EXDEV", {Call::Link, EXDEV}, Nothing, LinkIn, kGeneralFailure},
      {"link, EPERM (no hard links here)", {Call::Link, EPERM}, Nothing, LinkIn, kAccessDenied},
      {"link, EMLINK", {Call::Link, EMLINK}, Nothing, LinkIn, kGeneralFailure},
      {"link, ENOENT", {Call::Link, ENOENT}, Nothing, LinkIn, kFileNotFound},
      {"rename beside, EXDEV",
       {Call::RenameWithoutReplacing, EXDEV},
       Nothing,
       RenameIn,
       kGeneralFailure},
      {"rename beside, EACCES",
       {Call::RenameWithoutReplacing, EACCES},
       Nothing,
       RenameIn,
       kAccessDenied},
      {"remove, EACCES", {Call::Unlink, EACCES, "/in"}, Nothing, RemoveIn, kAccessDenied},
      {"remove, EBUSY", {Call::Unlink, EBUSY, "/in"}, Nothing, RemoveIn, kGeneralFailure},
      {"folder's open for its sync, EACCES",
       {Call::Open, EACCES},
       Nothing,
       SyncFolder,
       kAccessDenied},
      {"folder's sync, EIO", {Call::Fsync, EIO}, Nothing, SyncFolder, kGeneralFailure},
      {"folder's sync, ENOSPC", {Call::Fsync, ENOSPC}, Nothing, SyncFolder, kDiskFull},
      // What costs nothing: no sync on this file system, no lock, a name taken.
      {"sync, EINVAL", {Call::Fsync, EINVAL}, CreateOut, Sync, 0},
      {"folder's sync, EINVAL", {Call::Fsync, EINVAL}, Nothing, SyncFolder, 0},
      {"lock, ENOLCK", {Call::Flock, ENOLCK}, Nothing, LockFolder, 0},
      {"lock's folder open, EACCES", {Call::Open, EACCES}, Nothing, LockFolder, 0},
      {"create, EEXIST once", {Call::Open, EEXIST, "/out."}, Nothing, CreateOut, 0},
      {"link, EEXIST once", {Call::Link, EEXIST}, Nothing, LinkIn, 0},
      {"rename beside, EEXIST once", {Call::RenameWithoutReplacing, EEXIST}, Nothing, RenameIn, 0},
      {"rename beside, EINVAL (no promise here): a name nothing has",
       {Call::RenameWithoutReplacing, EINVAL},
       Nothing,
       RenameIn,
       0},
      // Every name tried taken: the system's "exists", a general failure.
      {"create, EEXIST always",
       {Call::Open, EEXIST, "/out.", 1, 1000},
       Nothing,
       CreateOut,
       kGeneralFailure},
      {"link, EEXIST always", {Call::Link, EEXIST, "", 1, 1000}, Nothing, LinkIn, kGeneralFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("in", "data");
    FaultyCalls calls;
    const std::unique_ptr<FileSystem> files = FileSystemOver(calls);
    Subject subject{dir, *files, kNoFile, {}};
    ASSERT_EQ(c.prepare(subject), 0);
    calls.Arm(c.fault);
    EXPECT_EQ(c.act(subject), c.expected);
    EXPECT_GE(calls.FailuresMade(), 1) << "the fault was never met";
    if (subject.handle != kNoFile) files->Close(subject.handle);
  }
}

// A temporary that cannot be given what its output had (permissions, extended
// attributes) is removed again, and one that could never be put in place (a
// sticky folder, a file of another user) is never made.
TEST(PosixFileSystem, ATemporaryRefusedIsNotLeftBehind) {
  struct Refusal {
    const char* what;
    Fault fault;
    bool anotherUser;
    uint16_t expected;
  };
  const Refusal refusals[] = {
      {"its permissions, EPERM", {Call::Fchmod, EPERM}, false, kAccessDenied},
      {"the attributes' list, EIO", {Call::Listxattr, EIO, "/in"}, false, kGeneralFailure},
      {"a sticky folder, another user", {}, true, kAccessDenied},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    ScratchDir dir;
    dir.Write("in", "data");
    FaultyCalls calls;
    if (r.anotherUser) {
      ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
      calls.user = ::geteuid() + 1;
    }
    const std::unique_ptr<FileSystem> files = FileSystemOver(calls);
    Subject subject{dir, *files, kNoFile, {}};
    calls.Arm(r.fault);
    EXPECT_EQ(CreateOverIn(subject), r.expected);
    EXPECT_EQ(calls.FailuresMade(), r.anotherUser ? 0 : 1);
    EXPECT_EQ(subject.handle, kNoFile);
    EXPECT_EQ(dir.Snapshot(), (Snapshot{{"in", FileEntry("data")}}));
  }
}

// A transfer the system cuts short is reported as the bytes it took, and
// the files above the port carry on from there: an output written and an
// input read a byte at a time, signals cutting in, are whole.
TEST(PosixFileSystem, AShortTransferIsTheCountTaken) {
  ScratchDir dir;
  dir.Write("in", "10 print");
  FaultyCalls calls;
  calls.most = 3;
  const std::unique_ptr<FileSystem> files = FileSystemOver(calls);
  Subject subject{dir, *files, kNoFile, {}};
  ASSERT_EQ(OpenIn(subject), 0);
  char bytes[16];
  size_t got = 0;
  EXPECT_EQ(files->Read(subject.handle, bytes, sizeof bytes, got), 0);
  EXPECT_EQ(std::string(bytes, got), "10 ");
  EXPECT_EQ(files->Close(subject.handle), 0);

  ASSERT_EQ(CreateOut(subject), 0);
  size_t wrote = 0;
  EXPECT_EQ(files->Write(subject.handle, "20 end", 6, wrote), 0);
  EXPECT_EQ(wrote, 3u);
  calls.most = 0;  // nothing more fits, and no error says why
  EXPECT_EQ(files->Write(subject.handle, "end", 3, wrote), 0);
  EXPECT_EQ(wrote, 0u);
  EXPECT_EQ(files->Close(subject.handle), 0);
  EXPECT_EQ(ReadFile(subject.temporary), "20 ");

  const std::string program(700, 'p');
  calls.most = 1;
  calls.Arm({Call::Write, EINTR, "", 2, 3});
  {
    OutputFile out(FilePorts{*files, SystemProcess()});
    out.Create(dir.File("out"));
    out.Write(program);
    PutInPlace({&out});
  }
  EXPECT_EQ(calls.FailuresMade(), 3);
  calls.Arm({Call::Read, EINTR, "", 2, 3});
  InputFile input(FilePorts{*files, SystemProcess()});
  input.Open(dir.File("out"));
  std::string read;
  for (std::string_view piece; !(piece = input.ReadSome()).empty();) read += piece;
  EXPECT_EQ(read, program);
  EXPECT_EQ(calls.FailuresMade(), 3);
}

}  // namespace
}  // namespace c64::posix
