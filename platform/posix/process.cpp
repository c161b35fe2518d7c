// The process port on POSIX.
#include "ports/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/error_numbers.h"
#include "ports/error_numbers.h"

namespace c64 {

namespace {

sigset_t gMaskBeforeHold;
bool gStartedWithoutOutput = false;  // standard output is the null device, put there

}  // namespace

bool MendStandardStreams() {
  // Descriptors are handed out lowest first, so each open fills the gap it
  // was made for; should it not, the descriptor is moved there.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (fd == STDOUT_FILENO) gStartedWithoutOutput = true;
    if (opened == fd) continue;
    const bool moved = ::dup2(opened, fd) == fd;
    ::close(opened);
    if (!moved) return false;
  }
  return true;
}

uint16_t WriteToStandardOutput(std::string_view text) {
  if (gStartedWithoutOutput && !text.empty()) return kGeneralFailure;
  while (!text.empty()) {
    const ssize_t wrote = ::write(STDOUT_FILENO, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return posix::ErrorNumberForWrite(errno);
    if (wrote == 0) return kDiskFull;
    text.remove_prefix(static_cast<size_t>(wrote));
  }
  return 0;
}

void HoldSignals() {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &gMaskBeforeHold);
}

void ReleaseSignals() {
  ::sigprocmask(SIG_SETMASK, &gMaskBeforeHold, nullptr);
}

}  // namespace c64
