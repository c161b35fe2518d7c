/*
 * Passes each call on to the system with its arguments unchanged and keeps no state of its own.
 * Nothing is retried or completed here: an interrupted call or a short count goes back to the
 * caller, which has to loop, as the process port's write does. Where the build lacks a call, the
 * member sets errno and returns -1, so that callers meet an ordinary failure and need no
 * conditional code.
 */
#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/ioctl.h>

#include <cerrno>

#if defined(__linux__)
#include <linux/fs.h>  // FS_IOC_GETFLAGS
#include <sys/xattr.h>
#endif

namespace c64::posix {

// `mode` counts only when the flags can create a file, and the umask still cuts it down.
int SystemCalls::Open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
int SystemCalls::Close(int fd) {
  return ::close(fd);
}
// A result of 0 for a nonzero count means end of file; fewer bytes than asked for is no error.
ssize_t SystemCalls::Read(int fd, void* bytes, size_t count) {
  return ::read(fd, bytes, count);
}
ssize_t SystemCalls::Write(int fd, const void* bytes, size_t count) {
  return ::write(fd, bytes, count);
}
int SystemCalls::Ftruncate(int fd, off_t length) {
  return ::ftruncate(fd, length);
}
off_t SystemCalls::Lseek(int fd, off_t offset, int whence) {
  return ::lseek(fd, offset, whence);
}
int SystemCalls::Fsync(int fd) {
  return ::fsync(fd);
}
// The lock belongs to the open file description, so descriptors duplicated from one another share
// it.
int SystemCalls::Flock(int fd, int operation) {
  return ::flock(fd, operation);
}
int SystemCalls::Poll(struct pollfd* fds, nfds_t count, int timeoutMilliseconds) {
  return ::poll(fds, count, timeoutMilliseconds);
}

// An open `to` is closed first and silently; when both numbers are the same and open, nothing
// changes.
int SystemCalls::Dup2(int fd, int to) {
  return ::dup2(fd, to);
}
// Leaves the file itself untouched, which lets MendStandardStreams use it to test whether a
// descriptor is open.
int SystemCalls::DescriptorFlags(int fd) {
  return ::fcntl(fd, F_GETFD);
}

int SystemCalls::Fstat(int fd, struct stat* info) {
  return ::fstat(fd, info);
}
int SystemCalls::Stat(const char* path, struct stat* info) {
  return ::stat(path, info);
}
int SystemCalls::Lstat(const char* path, struct stat* info) {
  return ::lstat(path, info);
}
// Adds no terminating null and cuts a long target without an error: a 10-byte target with `size` 4
// returns 4.
ssize_t SystemCalls::Readlink(const char* path, char* target, size_t size) {
  return ::readlink(path, target, size);
}
int SystemCalls::Faccessat(int folderFd, const char* path, int mode, int flags) {
  return ::faccessat(folderFd, path, mode, flags);
}
// Returns -1 both for an error and for no limit; only errno, set to 0 beforehand, tells them
// apart.
long SystemCalls::Pathconf(const char* path, int name) {
  return ::pathconf(path, name);
}
uid_t SystemCalls::Geteuid() {
  return ::geteuid();
}
int SystemCalls::GetInodeFlags(int fd, int* flags) {
#ifdef FS_IOC_GETFLAGS
  return ::ioctl(fd, FS_IOC_GETFLAGS, flags);
#else
  (void)fd;
  (void)flags;
  // The same error an ioctl gives on a file that does not support it, so one check covers both
  // cases.
  errno = ENOTTY;
  return -1;
#endif
}

// Replaces an existing `to` in one step, and fails with EXDEV across file systems.
int SystemCalls::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int SystemCalls::RenameWithoutReplacing(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  // Fails with EEXIST when `to` is already there.
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
  (void)from;
  (void)to;
  errno = EINVAL;
  return -1;
#endif
}
// Never replaces: an existing `added` gives EEXIST.
int SystemCalls::Link(const char* existing, const char* added) {
  return ::link(existing, added);
}
int SystemCalls::Unlink(const char* path) {
  return ::unlink(path);
}

int SystemCalls::Fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
int SystemCalls::Fchown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}

#if defined(__linux__)
// Fills `list` with null-terminated names back to back; a `size` of 0 only asks for the length
// needed.
ssize_t SystemCalls::Listxattr(const char* path, char* list, size_t size) {
  return ::listxattr(path, list, size);
}
ssize_t SystemCalls::Getxattr(const char* path, const char* name, void* value, size_t size) {
  return ::getxattr(path, name, value, size);
}
ssize_t SystemCalls::Flistxattr(int fd, char* list, size_t size) {
  return ::flistxattr(fd, list, size);
}
ssize_t SystemCalls::Fgetxattr(int fd, const char* name, void* value, size_t size) {
  return ::fgetxattr(fd, name, value, size);
}
// With `flags` 0 the attribute is created or replaced, whichever applies.
int SystemCalls::Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  return ::fsetxattr(fd, name, value, size, flags);
}
int SystemCalls::Fremovexattr(int fd, const char* name) {
  return ::fremovexattr(fd, name);
}
#else
ssize_t SystemCalls::Listxattr(const char*, char*, size_t) {
  errno = ENOTSUP;
  return -1;
}
ssize_t SystemCalls::Getxattr(const char*, const char*, void*, size_t) {
  errno = ENOTSUP;
  return -1;
}
ssize_t SystemCalls::Flistxattr(int, char*, size_t) {
  errno = ENOTSUP;
  return -1;
}
ssize_t SystemCalls::Fgetxattr(int, const char*, void*, size_t) {
  errno = ENOTSUP;
  return -1;
}
int SystemCalls::Fsetxattr(int, const char*, const void*, size_t, int) {
  errno = ENOTSUP;
  return -1;
}
int SystemCalls::Fremovexattr(int, const char*) {
  errno = ENOTSUP;
  return -1;
}
#endif

int SystemCalls::Isatty(int fd) {
  return ::isatty(fd);
}
pid_t SystemCalls::Tcgetsid(int fd) {
  return ::tcgetsid(fd);
}
pid_t SystemCalls::Getsid(pid_t process) {
  return ::getsid(process);
}
int SystemCalls::Tcgetattr(int fd, struct termios* mode) {
  return ::tcgetattr(fd, mode);
}
// Reports success if any of the requested changes took effect, so only reading the mode back
// proves that all did.
int SystemCalls::Tcsetattr(int fd, int when, const struct termios* mode) {
  return ::tcsetattr(fd, when, mode);
}
int SystemCalls::Tcflush(int fd, int queue) {
  return ::tcflush(fd, queue);
}
pid_t SystemCalls::Tcgetpgrp(int fd) {
  return ::tcgetpgrp(fd);
}
pid_t SystemCalls::Getpgrp() {
  return ::getpgrp();
}
int SystemCalls::GetWindowSize(int fd, struct winsize* size) {
  return ::ioctl(fd, TIOCGWINSZ, size);
}

int SystemCalls::Sigprocmask(int how, const sigset_t* set, sigset_t* old) {
  return ::sigprocmask(how, set, old);
}
// A null `action` only reads the current one, which is how SignalGuard::Catch finds out whether a
// signal is ignored before replacing its handler.
int SystemCalls::Sigaction(int signalNumber, const struct sigaction* action,
                           struct sigaction* old) {
  return ::sigaction(signalNumber, action, old);
}
int SystemCalls::Kill(pid_t process, int signalNumber) {
  return ::kill(process, signalNumber);
}

}  // namespace c64::posix
