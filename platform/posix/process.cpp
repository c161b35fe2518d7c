// The process port on POSIX.
#include "ports/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/error_numbers.h"
#include "platform/posix/process.h"
#include "platform/posix/signal_guard.h"
#include "ports/error_numbers.h"

namespace c64 {

namespace posix {

namespace {

bool gStartedWithoutOutput = false;  // standard output is the null device, put there

class PosixProcess final : public ProcessPort {
 public:
  uint16_t WriteToStandardOutput(std::string_view text) override {
    if (gStartedWithoutOutput && !text.empty()) return kGeneralFailure;
    while (!text.empty()) {
      const ssize_t wrote = ::write(STDOUT_FILENO, text.data(), text.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return ErrorNumberForWrite(errno);
      if (wrote == 0) return kDiskFull;
      text.remove_prefix(static_cast<size_t>(wrote));
    }
    return 0;
  }

  void HoldSignals() override {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &maskBeforeHold_);
  }

  void ReleaseSignals() override { ::sigprocmask(SIG_SETMASK, &maskBeforeHold_, nullptr); }

  void SetAbruptEndCleanup(AbruptEndCleanup cleanup) override {
    SignalGuard::SetAbruptEndCleanup(cleanup);
  }

 private:
  sigset_t maskBeforeHold_{};
};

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

}  // namespace posix

ProcessPort& SystemProcess() {
  static posix::PosixProcess process;
  return process;
}

}  // namespace c64
