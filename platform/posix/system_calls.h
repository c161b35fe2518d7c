// The system calls the POSIX ports make, each a virtual member that makes
// the call itself. The ports are handed one at construction: the programs
// run over SystemCalls as it is, and a test derives from it to make any one
// call fail, or return short, on the Nth time. A member answers exactly as
// the call does: -1 (or another failure value) with errno set.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>

namespace c64::posix {

class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  // Descriptors.
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual int Close(int fd);
  virtual ssize_t Read(int fd, void* bytes, size_t count);
  virtual ssize_t Write(int fd, const void* bytes, size_t count);
  virtual int Ftruncate(int fd, off_t length);
  virtual off_t Lseek(int fd, off_t offset, int whence);
  virtual int Fsync(int fd);
  virtual int Flock(int fd, int operation);
  virtual int Poll(struct pollfd* fds, nfds_t count, int timeoutMilliseconds);
  virtual int Dup2(int fd, int to);
  // fcntl(fd, F_GETFD): the descriptor's flags, or -1 (EBADF when it is not open).
  virtual int DescriptorFlags(int fd);

  // Status.
  virtual int Fstat(int fd, struct stat* info);
  virtual int Stat(const char* path, struct stat* info);
  virtual int Lstat(const char* path, struct stat* info);
  virtual ssize_t Readlink(const char* path, char* target, size_t size);
  virtual int Faccessat(int folderFd, const char* path, int mode, int flags);
  virtual long Pathconf(const char* path, int name);
  virtual uid_t Geteuid();
  // FS_IOC_GETFLAGS, where the system has it: the inode's flags.
  virtual int GetInodeFlags(int fd, int* flags);

  // Names.
  virtual int Rename(const char* from, const char* to);
  // renameat2 with RENAME_NOREPLACE, relative to the current folder; EINVAL
  // where the system or the file system cannot promise it.
  virtual int RenameWithoutReplacing(const char* from, const char* to);
  virtual int Link(const char* existing, const char* added);
  virtual int Unlink(const char* path);

  // Owner and permissions.
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fchown(int fd, uid_t owner, gid_t group);

  // Extended attributes (Linux; elsewhere every one fails with ENOTSUP).
  virtual ssize_t Listxattr(const char* path, char* list, size_t size);
  virtual ssize_t Getxattr(const char* path, const char* name, void* value, size_t size);
  virtual ssize_t Flistxattr(int fd, char* list, size_t size);
  virtual ssize_t Fgetxattr(int fd, const char* name, void* value, size_t size);
  virtual int Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
  virtual int Fremovexattr(int fd, const char* name);

  // Terminals.
  virtual int Isatty(int fd);
  virtual pid_t Tcgetsid(int fd);
  virtual pid_t Getsid(pid_t process);
  virtual int Tcgetattr(int fd, struct termios* mode);
  virtual int Tcsetattr(int fd, int when, const struct termios* mode);
  virtual int Tcflush(int fd, int queue);
  virtual pid_t Tcgetpgrp(int fd);
  virtual pid_t Getpgrp();
  // ioctl TIOCGWINSZ: the terminal's window.
  virtual int GetWindowSize(int fd, struct winsize* size);

  // Signals. The handlers themselves make their calls directly, as only
  // async-signal-safe calls may be made there.
  virtual int Sigprocmask(int how, const sigset_t* set, sigset_t* old);
  virtual int Sigaction(int signalNumber, const struct sigaction* action, struct sigaction* old);
  virtual int Kill(pid_t process, int signalNumber);
};

}  // namespace c64::posix
