// The process port on POSIX.
#include "platform/posix/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/error_numbers.h"
#include "platform/posix/signal_guard.h"
#include "ports/error_numbers.h"

namespace c64 {

namespace posix {

namespace {

// Holds only the output flag and the saved signal mask. The break flag and the abrupt-end cleanup
// live in SignalGuard's statics, so every instance shares them.
class PosixProcess final : public ProcessPort {
 public:
  PosixProcess(SystemCalls& calls, bool startedWithoutOutput)
      : calls_(calls), startedWithoutOutput_(startedWithoutOutput) {}

  void StartedWithoutOutput() { startedWithoutOutput_ = true; }

  uint16_t WriteToStandardOutput(std::string_view text) override {
    // Checked before any call, because the null device would take the bytes and report success.
    // Empty text loses nothing and still returns 0.
    if (startedWithoutOutput_ && !text.empty()) return kGeneralFailure;
    while (!text.empty()) {
      const ssize_t wrote = calls_.Write(STDOUT_FILENO, text.data(), text.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return ErrorNumberForWrite(errno);
      if (wrote == 0) return kDiskFull;
      // A short write is not a failure: if 4 of 10 bytes went out, the loop goes on with the other
      // 6.
      text.remove_prefix(static_cast<size_t>(wrote));
    }
    return 0;
  }

  void HoldSignals() override {
    sigset_t all;
    sigfillset(&all);
    // Holds do not nest: a second one before the release would save the fully blocked mask as the
    // one to go back to.
    held_ = calls_.Sigprocmask(SIG_BLOCK, &all, &maskBeforeHold_) == 0;
  }

  // A hold that failed left the mask as it was, and so does its release.
  void ReleaseSignals() override {
    if (held_) calls_.Sigprocmask(SIG_SETMASK, &maskBeforeHold_, nullptr);
    held_ = false;
  }

  bool BreakRequested() const override { return SignalGuard::BreakRequested(); }
  void ClearBreak() override { SignalGuard::ClearBreak(); }

  void SetAbruptEndCleanup(AbruptEndCleanup cleanup) override {
    SignalGuard::SetAbruptEndCleanup(cleanup);
  }

 private:
  SystemCalls& calls_;
  bool startedWithoutOutput_;
  sigset_t maskBeforeHold_{};
  bool held_ = false;
};

SystemCalls& TheSystemsCalls() {
  static SystemCalls calls;
  return calls;
}

PosixProcess& TheSystemsProcess() {
  // The calls are constructed first, as the argument, and so are destroyed after the process that
  // refers to them.
  static PosixProcess process(TheSystemsCalls(), false);
  return process;
}

}  // namespace

std::unique_ptr<ProcessPort> ProcessPortOver(SystemCalls& calls, bool startedWithoutOutput) {
  return std::make_unique<PosixProcess>(calls, startedWithoutOutput);
}

bool MendStandardStreams(SystemCalls& calls, bool& outputMended) {
  outputMended = false;
  // Descriptors are handed out lowest first, so each open fills the gap it
  // was made for; should it not, the descriptor is moved there.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // Only EBADF means the descriptor is closed; one that is open, or fails in another way, is
    // left alone.
    if (calls.DescriptorFlags(fd) != -1 || errno != EBADF) continue;
    const int opened = calls.Open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    if (opened < 0) return false;
    if (fd == STDOUT_FILENO) outputMended = true;
    if (opened == fd) continue;
    const bool moved = calls.Dup2(opened, fd) == fd;
    // Closed whether or not the move worked, so that no stray descriptor on the null device stays
    // behind.
    calls.Close(opened);
    if (!moved) return false;
  }
  return true;
}

bool MendStandardStreams() {
  bool outputMended = false;
  const bool mended = MendStandardStreams(TheSystemsCalls(), outputMended);
  // Passed on even when mending failed later, say at standard error after output was already
  // replaced.
  if (outputMended) TheSystemsProcess().StartedWithoutOutput();
  return mended;
}

}  // namespace posix

ProcessPort& SystemProcess() {
  return posix::TheSystemsProcess();
}

}  // namespace c64
