// The file-system port on POSIX: descriptors, stat, rename(2), each made
// through the SystemCalls it is handed.
#include "platform/posix/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/posix/error_numbers.h"
#include "platform/posix/system_calls.h"
#include "ports/error_numbers.h"

#if defined(__linux__)
#include <linux/fs.h>  // the inode flags: append-only, immutable
#endif

namespace c64::posix {

namespace {

constexpr int kTemporaryAttempts = 100;
constexpr int kMostLinksFollowed = 40;  // as the kernel follows them
constexpr mode_t kNewFileMode = 0666;   // less the umask, as the kernel applies it
// Set-user-ID, set-group-ID and sticky bits are not carried over: the
// replacement may have another owner than the file it replaces.
constexpr mode_t kCarriedModeBits = 0777;
constexpr std::chrono::milliseconds kNoPatience{0};
constexpr int kLockPauseMilliseconds = 20;  // between two asks for a folder's lock

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  return FileKind::Other;
}

FileStatus StatusFrom(const struct stat& info) {
  FileStatus status;
  status.kind = KindOf(info.st_mode);
  status.size = status.kind == FileKind::Regular ? static_cast<uint64_t>(info.st_size) : 0;
  status.identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  status.permissions = static_cast<uint32_t>(info.st_mode & 07777);
  return status;
}

FileHandle HandleOf(int fd) {
  return static_cast<FileHandle>(fd);
}

int DescriptorOf(FileHandle handle) {
  return static_cast<int>(handle);
}

// Six letters or digits that no other run is likely to pick at the same time.
std::string UniqueSuffix() {
  static std::minstd_rand generator = [] {
    std::random_device entropy;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::minstd_rand(entropy() ^ static_cast<unsigned>(now) ^
                            static_cast<unsigned>(::getpid()));
  }();
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kLetters[pick(generator)];
  return suffix;
}

// `target`, a dot and `suffix`, in the folder of `target`: the name part is
// cut where the whole would not fit the file system's limit for a name (a
// long name is not cut in the middle of a UTF-8 character).
std::string NameBeside(SystemCalls& calls, const std::string& target, const std::string& suffix) {
  const size_t leafStart = target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1;
  const std::string folder = leafStart == 0 ? "." : target.substr(0, leafStart);
  long limit = calls.Pathconf(folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;
  const size_t room = static_cast<size_t>(limit) - 1 - suffix.size();
  std::string leaf = target.substr(leafStart);
  if (leaf.size() > room) {
    size_t cut = room;
    while (cut > 0 && (static_cast<uint8_t>(leaf[cut]) & 0xC0) == 0x80) --cut;
    leaf.resize(cut);
  }
  return target.substr(0, leafStart) + leaf + "." + suffix;
}

// The folder a name is in, as a name of its own: "." for a name without one.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// The replacement of a file another user owns stays theirs, as the file was
// (a run as root over a user's listing): owner and group where the system
// allows it, else the group alone, else neither. Nothing else depends on it.
void KeepOwner(SystemCalls& calls, const std::string& target, int fd) {
  struct stat old {};
  struct stat created {};
  if (calls.Stat(target.c_str(), &old) != 0 || calls.Fstat(fd, &created) != 0) return;
  if (old.st_uid == created.st_uid && old.st_gid == created.st_gid) return;
  if (calls.Fchown(fd, old.st_uid, old.st_gid) == 0) return;
  calls.Fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // fails unless this user is in the group
}

#if defined(__linux__)
// The names (each ended by a zero byte) or the value that `call` gives, asked
// for with room enough: a call with no room tells the size, which may grow
// before the next call.
template <typename Call>
bool Fetched(Call call, std::string& bytes) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    const ssize_t got = call(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}
#endif

#if defined(__linux__)
// The names of a list that listxattr gives, each ended by a zero byte.
std::vector<std::string> AttributeNames(const std::string& list) {
  std::vector<std::string> names;
  for (size_t start = 0; start < list.size();) {
    const size_t end = std::min(list.find('\0', start), list.size());
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}
#endif

// The extended attributes of `target`, its access control list among them
// (system.posix_acl_access), given to the open replacement `fd`, as `cp -a`
// keeps them: 0, or the error number of one that could not be given, so that
// nothing is replaced without them.
uint16_t CopyExtendedAttributes(SystemCalls& calls, const std::string& target, int fd) {
#if defined(__linux__)
  std::string list;
  const auto listOld = [&](char* room, size_t size) {
    return calls.Listxattr(target.c_str(), room, size);
  };
  if (!Fetched(listOld, list)) {
    // A file system without them has none to lose.
    return errno == ENOTSUP ? 0 : ErrorNumberForOpen(calls, errno, target);
  }
  const std::vector<std::string> names = AttributeNames(list);
  std::string value;
  std::string given;
  for (const std::string& name : names) {
    const auto get = [&](char* room, size_t size) {
      return calls.Getxattr(target.c_str(), name.c_str(), room, size);
    };
    if (!Fetched(get, value)) {
      if (errno == ENODATA) continue;  // gone since the list was taken
      return ErrorNumberForOpen(calls, errno, target);
    }
    // One the new file has already (a security label the system gave it) is
    // not set again, which may take a right this user has not.
    const auto getGiven = [&](char* room, size_t size) {
      return calls.Fgetxattr(fd, name.c_str(), room, size);
    };
    if (Fetched(getGiven, given) && given == value) continue;
    if (calls.Fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      return ErrorNumberForOpen(calls, errno, target);
    }
  }
  // What the new file got that the old one had not (an access control list
  // from the folder's default one) goes, so that it grants no one more; what
  // the system puts on every file stays.
  const auto listNew = [&](char* room, size_t size) { return calls.Flistxattr(fd, room, size); };
  if (Fetched(listNew, list)) {
    for (const std::string& name : AttributeNames(list)) {
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        calls.Fremovexattr(fd, name.c_str());
      }
    }
  }
#else
  (void)calls;
  (void)target;
  (void)fd;
#endif
  return 0;
}

// 5 when a replacement of `target` could never be put in place or taken
// away again: its folder only takes new names (append-only) or none
// (immutable), or the file itself may not be replaced. Asked before a
// temporary is made, which such a folder would keep for ever.
uint16_t RefusesReplacement(SystemCalls& calls, const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  // A sticky folder (/tmp) lets only the owner of a file, or of the folder,
  // rename over it or remove it, whoever may write the file: the rename would
  // be refused, and a second name of the old file could not be removed.
  struct stat folderInfo {};
  struct stat targetInfo {};
  const uid_t user = calls.Geteuid();
  if (calls.Stat(folder.c_str(), &folderInfo) == 0 && (folderInfo.st_mode & S_ISVTX) != 0 &&
      calls.Lstat(target.c_str(), &targetInfo) == 0 && user != 0 && targetInfo.st_uid != user &&
      folderInfo.st_uid != user) {
    return ErrorNumberForOpen(calls, EPERM, target);
  }
#ifdef FS_IOC_GETFLAGS
  for (const std::string& name : {folder, target}) {
    const int fd = calls.Open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) continue;  // a new name; or the create tells
    int flags = 0;
    const bool known = calls.GetInodeFlags(fd, &flags) == 0;
    calls.Close(fd);
    if (known && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0)
      return ErrorNumberForOpen(calls, EPERM, name);
  }
#endif
  return 0;
}

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(SystemCalls& calls) : calls_(calls) {}

  uint16_t OpenForReading(const std::string& name, FileHandle& handle) override {
    return OpenAsItIs(name, O_RDONLY, handle);
  }

  uint16_t OpenForWriting(const std::string& name, FileHandle& handle) override {
    return OpenAsItIs(name, O_WRONLY, handle);
  }

  uint16_t Status(FileHandle handle, FileStatus& status) override {
    const int fd = DescriptorOf(handle);
    struct stat info {};
    if (calls_.Fstat(fd, &info) != 0) return ErrorNumberForOpen(calls_, errno, "");
    status = StatusFrom(info);
    // The controlling terminal, by whatever name it was opened.
    status.isTerminal = calls_.Isatty(fd) == 1 && calls_.Tcgetsid(fd) == calls_.Getsid(0);
    return 0;
  }

  uint16_t StatusOfName(const std::string& name, FileStatus& status) override {
    struct stat info {};
    if (calls_.Stat(name.c_str(), &info) != 0) {
      // A link that leads through a file or round in a loop leads nowhere:
      // dangling, as one to a missing name.
      if ((errno == ENOTDIR || errno == ELOOP) && calls_.Lstat(name.c_str(), &info) == 0 &&
          S_ISLNK(info.st_mode)) {
        return kFileNotFound;
      }
      return ErrorNumberForOpen(calls_, errno, name);
    }
    status = StatusFrom(info);
    return 0;
  }

  std::string ReplacementTarget(const std::string& name) override {
    // Each link followed by hand, its target taken from the link's own
    // folder: the name stays relative to the current folder, so that it
    // works however deep that folder lies (realpath fails past PATH_MAX).
    std::string current = name;
    for (int links = 0; links <= kMostLinksFollowed; ++links) {
      struct stat info {};
      if (calls_.Lstat(current.c_str(), &info) != 0) return name;  // dangling
      if (!S_ISLNK(info.st_mode)) return current;
      std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, '\0');
      const ssize_t length = calls_.Readlink(current.c_str(), target.data(), target.size());
      if (length <= 0 || static_cast<size_t>(length) >= target.size()) return name;
      target.resize(static_cast<size_t>(length));
      const size_t slash = current.rfind('/');
      current = target[0] == '/' || slash == std::string::npos
                    ? target
                    : current.substr(0, slash + 1) + target;
    }
    return name;  // a loop of links
  }

  uint16_t CheckWritable(const std::string& name) override {
    if (calls_.Faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0) return 0;
    return ErrorNumberForOpen(calls_, errno, name);
  }

  uint16_t CreateTemporaryBeside(const std::string& target,
                                 const std::optional<uint32_t>& permissions,
                                 std::string& temporaryName, FileHandle& handle) override {
    if (const uint16_t refused = RefusesReplacement(calls_, target); refused != 0) return refused;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      const std::string name = NameBeside(calls_, target, UniqueSuffix());
      // Without permissions to copy, the kernel gives a new file's mode.
      const mode_t mode = permissions ? 0600 : kNewFileMode;
      const int fd =
          calls_.Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) return ErrorNumberForOpen(calls_, errno, name);
      if (permissions) KeepOwner(calls_, target, fd);
      if (permissions &&
          calls_.Fchmod(fd, static_cast<mode_t>(*permissions) & kCarriedModeBits) != 0) {
        const int err = errno;
        calls_.Close(fd);
        calls_.Unlink(name.c_str());
        return ErrorNumberForOpen(calls_, err, name);
      }
      if (permissions) {
        if (const uint16_t refused = CopyExtendedAttributes(calls_, target, fd); refused != 0) {
          calls_.Close(fd);
          calls_.Unlink(name.c_str());
          return refused;
        }
      }
      temporaryName = name;
      handle = HandleOf(fd);
      return 0;
    }
    return ErrorNumberForOpen(calls_, EEXIST, target);
  }

  uint16_t Read(FileHandle handle, char* bytes, size_t capacity, size_t& got) override {
    got = 0;
    const ssize_t taken = calls_.Read(DescriptorOf(handle), bytes, capacity);
    if (taken < 0) return errno == EINTR ? kInterrupted : ErrorNumberForOpen(calls_, errno, "");
    got = static_cast<size_t>(taken);
    return 0;
  }

  uint16_t Write(FileHandle handle, const char* bytes, size_t count, size_t& wrote) override {
    wrote = 0;
    const ssize_t written = calls_.Write(DescriptorOf(handle), bytes, count);
    if (written < 0) return errno == EINTR ? kInterrupted : ErrorNumberForWrite(errno);
    wrote = static_cast<size_t>(written);
    return 0;
  }

  uint16_t Close(FileHandle handle) override {
    // After EINTR the descriptor is closed all the same (Linux, and POSIX
    // leaves it open to the system); only a real failure counts.
    if (calls_.Close(DescriptorOf(handle)) != 0 && errno != EINTR) {
      return ErrorNumberForWrite(errno);
    }
    return 0;
  }

  uint16_t Truncate(FileHandle handle, uint64_t size) override {
    const int fd = DescriptorOf(handle);
    const auto length = static_cast<off_t>(size);
    if (calls_.Ftruncate(fd, length) != 0 || calls_.Lseek(fd, length, SEEK_SET) < 0) {
      return ErrorNumberForWrite(errno);
    }
    return 0;
  }

  uint16_t Replace(const std::string& from, const std::string& to) override {
    if (calls_.Rename(from.c_str(), to.c_str()) != 0) return ErrorNumberForWrite(errno);
    return 0;
  }

  uint16_t LinkBeside(const std::string& name, std::string& linkName) override {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      const std::string candidate = NameBeside(calls_, name, UniqueSuffix());
      // A symbolic link gets a second name itself, not the file it leads to.
      if (calls_.Link(name.c_str(), candidate.c_str()) == 0) {
        linkName = candidate;
        return 0;
      }
      if (errno != EEXIST) return ErrorNumberForOpen(calls_, errno, name);
    }
    return ErrorNumberForOpen(calls_, EEXIST, name);
  }

  uint16_t RenameBeside(const std::string& name, std::string& newName) override {
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      const std::string candidate = NameBeside(calls_, name, UniqueSuffix());
      if (calls_.RenameWithoutReplacing(name.c_str(), candidate.c_str()) == 0) {
        newName = candidate;
        return 0;
      }
      if (errno == EEXIST) continue;
      if (errno != EINVAL) return ErrorNumberForOpen(calls_, errno, name);
      // A system or file system that cannot promise not to replace: a name
      // nothing has.
      struct stat info {};
      if (calls_.Lstat(candidate.c_str(), &info) == 0) continue;
      if (calls_.Rename(name.c_str(), candidate.c_str()) != 0) {
        return ErrorNumberForOpen(calls_, errno, name);
      }
      newName = candidate;
      return 0;
    }
    return ErrorNumberForOpen(calls_, EEXIST, name);
  }

  uint16_t Remove(const std::string& name) override {
    if (calls_.Unlink(name.c_str()) != 0) return ErrorNumberForOpen(calls_, errno, name);
    return 0;
  }

  uint16_t Sync(FileHandle handle) override {
    // A file system that cannot sync (EINVAL) has nothing it could lose.
    if (calls_.Fsync(DescriptorOf(handle)) != 0 && errno != EINVAL) {
      return ErrorNumberForWrite(errno);
    }
    return 0;
  }

  uint16_t SyncFolderOf(const std::string& name) override {
    const int fd = calls_.Open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return ErrorNumberForOpen(calls_, errno, name);
    const int synced = calls_.Fsync(fd);
    const int err = errno;
    calls_.Close(fd);
    if (synced != 0 && err != EINVAL) return ErrorNumberForWrite(err);
    return 0;
  }

  uint16_t LockFolderOf(const std::string& name, FileHandle& lock,
                        std::optional<std::chrono::milliseconds> patience) override {
    // A folder this user may not read (write and search only), or a file
    // system without locks, puts the outputs in place without the lock, as
    // before there was one: no reason to fail a run.
    const int fd = calls_.Open(FolderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return 0;
    const auto giveUp = std::chrono::steady_clock::now() + patience.value_or(kNoPatience);
    for (;;) {
      if (calls_.Flock(fd, patience ? LOCK_EX | LOCK_NB : LOCK_EX) == 0) {
        lock = HandleOf(fd);
        return 0;
      }
      bool interrupted = errno == EINTR;
      if (errno == EWOULDBLOCK && patience) {
        if (std::chrono::steady_clock::now() >= giveUp) {
          calls_.Close(fd);
          return kStillLocked;
        }
        // Asked again a little later; a signal ends the pause as it ends a wait.
        if (calls_.Poll(nullptr, 0, kLockPauseMilliseconds) >= 0 || errno != EINTR) continue;
        interrupted = true;
      }
      calls_.Close(fd);
      return interrupted ? kInterrupted : 0;
    }
  }

  uint16_t PlaceOf(const std::string& name, NamePlace& place) override {
    const size_t slash = name.rfind('/');
    place.folder = FolderOf(name);
    place.leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    struct stat info {};
    if (calls_.Stat(place.folder.c_str(), &info) != 0)
      return ErrorNumberForOpen(calls_, errno, name);
    place.folderIdentity = StatusFrom(info).identity;
    return 0;
  }

  void Unlock(FileHandle lock) override {
    if (lock != kNoFile) calls_.Close(DescriptorOf(lock));  // the lock goes with the descriptor
  }

 private:
  // An open that waits as the file asks: a FIFO for its other end. A signal
  // ends the wait with kInterrupted, so that Ctrl-C is acted on.
  uint16_t OpenAsItIs(const std::string& name, int access, FileHandle& handle) {
    const int fd = calls_.Open(name.c_str(), access | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) return errno == EINTR ? kInterrupted : ErrorNumberForOpen(calls_, errno, name);
    handle = HandleOf(fd);
    return 0;
  }

  SystemCalls& calls_;
};

}  // namespace

std::unique_ptr<FileSystem> FileSystemOver(SystemCalls& calls) {
  return std::make_unique<PosixFileSystem>(calls);
}

void RemoveFileFromSignal(const char* name) noexcept {
  const int savedErrno = errno;
  ::unlink(name);
  errno = savedErrno;
}

}  // namespace c64::posix

namespace c64 {

FileSystem& SystemFileSystem() {
  static posix::SystemCalls calls;
  static posix::PosixFileSystem files(calls);
  return files;
}

}  // namespace c64
