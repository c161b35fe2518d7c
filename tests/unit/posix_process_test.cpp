// The POSIX process port over system calls a test scripts: standard output
// written whole or its error number, signals held and released, the standard
// streams mended at the start; and the break key's flag, from the handler of
// Ctrl-C to the port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/process.h"
#include "platform/posix/terminal_port.h"
#include "ports/error_numbers.h"

namespace c64::posix {
namespace {

// Writes to standard output take what `writes` says, in turn (a number of
// bytes, or -errno), and every one after as much as is given; what reached
// the output is kept. Masks asked for are logged, failing as `maskFails`.
class ScriptedCalls final : public SystemCalls {
 public:
  std::deque<int> writes;
  std::string written;
  bool maskFails = false;
  std::vector<std::string> masks;  // "block all", "set SAVED" (the mask saved by the block)

  ssize_t Write(int fd, const void* bytes, size_t count) override {
    if (fd != STDOUT_FILENO) return SystemCalls::Write(fd, bytes, count);
    int next = static_cast<int>(count);
    if (!writes.empty()) {
      next = writes.front();
      writes.pop_front();
    }
    if (next < 0) {
      errno = -next;
      return -1;
    }
    const size_t taken = std::min(count, static_cast<size_t>(next));
    written.append(static_cast<const char*>(bytes), taken);
    return static_cast<ssize_t>(taken);
  }

  int Sigprocmask(int how, const sigset_t* set, sigset_t* old) override {
    if (maskFails) {
      errno = EINVAL;
      return -1;
    }
    if (how == SIG_BLOCK && set != nullptr && sigismember(set, SIGINT) == 1 && old != nullptr) {
      masks.push_back("block all");
      sigemptyset(old);
      sigaddset(old, SIGUSR2);  // what the process had blocked before
      return 0;
    }
    const bool restored = how == SIG_SETMASK && set != nullptr && sigismember(set, SIGUSR2) == 1 &&
                          sigismember(set, SIGINT) == 0;
    masks.push_back(restored ? "set SAVED" : "set OTHER");
    return 0;
  }
};

// Text reaches standard output whole however the system takes it; a write
// that fails, or takes nothing, is its error number; a process started
// without a standard output writes nowhere and says so.
TEST(PosixProcess, StandardOutputWrittenWholeOrItsErrorNumber) {
  struct Case {
    const char* what;
    std::deque<int> writes;
    bool startedWithoutOutput;
    uint16_t result;
    const char* reaches;
  };
  const Case cases[] = {
      {"at once", {}, false, 0, "Runtime error 101"},
      {"cut short, again and again", {3, 1, 5}, false, 0, "Runtime error 101"},
      {"signals between the pieces", {-EINTR, 4, -EINTR}, false, 0, "Runtime error 101"},
      {"a full disk after a piece", {8, -ENOSPC}, false, kDiskFull, "Runtime "},
      {"a file too large", {-EFBIG}, false, kDiskFull, ""},
      {"nothing more taken", {11, 0}, false, kDiskFull, "Runtime err"},
      {"a closed pipe", {-EPIPE}, false, kGeneralFailure, ""},
      {"an I/O error", {2, -EIO}, false, kGeneralFailure, "Ru"},
      {"no standard output", {}, true, kGeneralFailure, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedCalls calls;
    calls.writes = c.writes;
    const std::unique_ptr<ProcessPort> process = ProcessPortOver(calls, c.startedWithoutOutput);
    EXPECT_EQ(process->WriteToStandardOutput("Runtime error 101"), c.result);
    EXPECT_EQ(calls.written, c.reaches);
    EXPECT_EQ(process->WriteToStandardOutput(""), 0);
  }
}

// A hold blocks every signal and its release gives back the mask the process
// had, whatever it was; a hold the system refused leaves the mask alone, and
// so does its release.
TEST(PosixProcess, ReleasingSignalsGivesBackTheMaskBeforeTheHold) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the hold refused" : "held");
    ScriptedCalls calls;
    calls.maskFails = fails;
    const std::unique_ptr<ProcessPort> process = ProcessPortOver(calls, false);
    process->HoldSignals();
    process->ReleaseSignals();
    calls.maskFails = false;
    process->ReleaseSignals();  // not held: nothing to give back
    const std::vector<std::string> expected =
        fails ? std::vector<std::string>{} : std::vector<std::string>{"block all", "set SAVED"};
    EXPECT_EQ(calls.masks, expected);
  }
}

// The standard streams the program was started without, as the system
// reports them (EBADF), opened on the null device in their places, and
// moved there when the open gave another descriptor; a stream that cannot be
// mended is false. Only standard output counts as started without output.
class StreamCalls final : public SystemCalls {
 public:
  std::vector<int> closed;  // descriptors the program was started without
  std::deque<int> opened;   // what each open gives, or -errno
  bool dup2Fails = false;
  std::vector<std::string> log;

  int DescriptorFlags(int fd) override {
    if (std::find(closed.begin(), closed.end(), fd) == closed.end()) return FD_CLOEXEC;
    errno = EBADF;
    return -1;
  }
  int Open(const char* path, int flags, mode_t) override {
    log.push_back(std::string("open ") + path + ((flags & O_ACCMODE) == O_RDONLY ? " r" : " w"));
    const int next = opened.front();
    opened.pop_front();
    if (next < 0) errno = -next;
    return next < 0 ? -1 : next;
  }
  int Dup2(int fd, int to) override {
    log.push_back("dup2 " + std::to_string(fd) + " " + std::to_string(to));
    if (dup2Fails) {
      errno = EMFILE;
      return -1;
    }
    return to;
  }
  int Close(int fd) override {
    log.push_back("close " + std::to_string(fd));
    return 0;
  }
};

TEST(PosixProcess, StandardStreamsMendedOnTheNullDevice) {
  struct Case {
    const char* what;
    std::vector<int> closed;
    std::deque<int> opened;
    bool dup2Fails;
    bool mended;
    bool outputMended;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"all three there", {}, {}, false, true, false, {}},
      {"no standard output", {1}, {1}, false, true, true, {"open /dev/null w"}},
      {"no input, no error",
       {0, 2},
       {0, 2},
       false,
       true,
       false,
       {"open /dev/null r", "open /dev/null w"}},
      {"the open elsewhere, moved",
       {1},
       {5},
       false,
       true,
       true,
       {"open /dev/null w", "dup2 5 1", "close 5"}},
      {"no null device", {0, 1}, {-ENOENT}, false, false, false, {"open /dev/null r"}},
      {"the move refused",
       {2},
       {7},
       true,
       false,
       false,
       {"open /dev/null w", "dup2 7 2", "close 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamCalls calls;
    calls.closed = c.closed;
    calls.opened = c.opened;
    calls.dup2Fails = c.dup2Fails;
    bool outputMended = !c.outputMended;
    EXPECT_EQ(MendStandardStreams(calls, outputMended), c.mended);
    EXPECT_EQ(outputMended, c.outputMended);
    EXPECT_EQ(calls.log, c.log);
  }
}

// Ctrl-C (SIGINT) while the terminal port is open sets the flag that the
// system's process port reads, and the port clears it; in a child of its
// own, without a terminal.
TEST(PosixProcess, TheBreakKeyReachesTheProcessPort) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ProcessPort& process = SystemProcess();
    if (process.BreakRequested()) ::_exit(1);
    const std::unique_ptr<TerminalPort> port = c64::OpenTerminalPort();
    ::raise(SIGINT);
    if (!process.BreakRequested()) ::_exit(2);
    process.ClearBreak();
    ::_exit(process.BreakRequested() ? 3 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace c64::posix
