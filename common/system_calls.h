// The seam between the file layer and the operating system. Production code
// calls through `Sys()`; a test may replace an entry to make `open`, `read`,
// `write` or `close` fail with a chosen errno, and must put it back afterwards.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace c64 {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* info);
  off_t (*lseek)(int fd, off_t offset, int whence);
};

SystemCalls& Sys();
// The calls the process starts with, for a test to restore.
const SystemCalls& RealSystemCalls();

}  // namespace c64
