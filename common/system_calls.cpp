/*
 * Keeps a changeable table of system calls for the process, copied from a constant one.
 */
#include "common/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

namespace c64 {

namespace {

// `open` is variadic, so its address does not fit the table's pointer type.
int OpenFile(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}

constexpr SystemCalls kReal{&OpenFile, &::read, &::write, &::close, &::fstat, &::lseek};

}  // namespace

SystemCalls& Sys() {
  static SystemCalls calls = kReal;
  return calls;
}

const SystemCalls& RealSystemCalls() {
  return kReal;
}

}  // namespace c64
