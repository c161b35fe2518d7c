/*
 * Starts a program in a child process in one of three settings, feeds it input, and collects its
 * exit status and what it wrote. Without a terminal, the streams are files in a temporary folder,
 * so the test can read them while the program runs. On a pseudo-terminal, one loop plays the
 * terminal and the user: it reads output, answers the cursor query and types the keys. In tmux, a
 * generated shell script runs the command and leaves its results in dot files, while the test
 * polls the screen, those files and /proc. Waits are bounded by a steady clock, so a hanging
 * program ends in a kill or a failed wait.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace testing_support {

namespace {

// Serves as both the group and the user number in the child, and is used only when the test itself
// runs as root.
constexpr uid_t kNobody = 65534;

// Runs the command through the shell and reads its standard output to the end. The exit status is
// dropped, so a command that fails without printing looks the same as one with nothing to say.
std::string Capture(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed");
  std::string output;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
  ::pclose(pipe);
  return output;
}

bool FileExists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

// Compares the fixed parts as text and the address by character class. For error 5 the prefix is
// "Runtime error 005 at ", 21 characters, so the whole message must be 21 + 9 + 3 = 33 characters
// long.
bool IsStopMessage(std::string_view standardOutput, int errorNumber) {
  char start[32];
  std::snprintf(start, sizeof start, "Runtime error %03d at ", errorNumber);
  const std::string_view prefix = start;
  const std::string_view tail = ".\r\n";
  const size_t siteLength = 9;  // SSSS:OOOO
  // Must come first: with the exact length known, the substr calls below cannot start beyond the
  // end and throw.
  if (standardOutput.size() != prefix.size() + siteLength + tail.size()) return false;
  if (standardOutput.substr(0, prefix.size()) != prefix) return false;
  if (standardOutput.substr(prefix.size() + siteLength) != tail) return false;
  const std::string_view site = standardOutput.substr(prefix.size(), siteLength);
  for (size_t i = 0; i < site.size(); ++i) {
    const char c = site[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return true;
}

// Both checks are non-fatal, so a wrong status still lets the message be compared and shown.
void ExpectStop(const Finished& run, int errorNumber) {
  EXPECT_EQ(run.status, errorNumber);
  EXPECT_TRUE(IsStopMessage(run.standardOutput, errorNumber)) << run.standardOutput;
}

// Single quotes keep the shell from interpreting anything inside them. Only the single quote
// itself needs care: it's becomes 'it'\''s'. An empty text becomes '', which still counts as one
// argument.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Prepares the files and the argument list, then forks. The parent returns at once without waiting
// for the exec, so a program that cannot be started shows only later, as status 126 or 127 from
// Wait.
RunningProgram::RunningProgram(const NoTerminalRun& run) {
  // mkdtemp overwrites the X's in place, which is why this is a modifiable string and is copied to
  // streams_ only afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "c64run-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  streams_ = pattern;
  // Written in full before the fork, so the program finds all its keys and then end of file.
  WriteFile(streams_ + "/in", run.keys);
  const std::string in = streams_ + "/in";
  const std::string out = streams_ + "/out";
  const std::string err = streams_ + "/err";
  const bool dropPrivileges = run.asUnprivilegedUser && ::geteuid() == 0;

  // The pointers refer to the strings in run.arguments, which outlive the fork; the child has its
  // own copy of that memory until execv.
  std::vector<char*> argv;
  for (const std::string& argument : run.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    // Opening a FIFO for reading normally blocks until a writer opens it; with O_NONBLOCK it
    // returns at once. The open also precedes chdir, so a relative path counts from the test's
    // directory and not from run.directory.
    const int inFd =
        ::open(run.standardInputFile.empty() ? in.c_str() : run.standardInputFile.c_str(),
               O_RDONLY | (run.nonBlockingInput ? O_NONBLOCK : 0));
    // Opened while the child still has its first privileges: mkdtemp makes the folder accessible
    // to its owner only, so the unprivileged user could not open files in it later.
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int errFd =
        ::open(run.standardErrorFile.empty() ? err.c_str() : run.standardErrorFile.c_str(),
               O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    // If the test was itself started with a standard stream closed, open may have returned 0, 1 or
    // 2. Such a number is now in use as a stream and must stay open.
    for (const int fd : {inFd, outFd, errFd}) {
      if (fd > 2) ::close(fd);
    }
    if (run.closedStandardStreams) {
      ::close(0);
      ::close(1);
      ::close(2);
    } else if (run.closedStandardInput) {
      ::close(0);
    }
    // _exit leaves without running the exit handlers or flushing the stdio buffers the child
    // inherited from the test. 126 means the setup failed, 127 that execv did.
    if (::chdir(run.directory.c_str()) != 0) ::_exit(126);
    // The group goes first: once setuid has given up root, the process may no longer change its
    // group.
    if (dropPrivileges && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
}

// After Wait, pid_ is -1 and only the folder is left to remove. Otherwise the killed child is also
// reaped here, so that no zombie stays behind.
RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(streams_, ignored);
}

// The guard matters after Wait, when pid_ is -1: kill with -1 would signal every process the test
// is allowed to reach.
void RunningProgram::Signal(int signalNumber) const {
  if (pid_ > 0) ::kill(pid_, signalNumber);
}

std::string RunningProgram::StandardErrorSoFar() const {
  return ReadFile(streams_ + "/err");
}

// Rereads the whole error file every 5 ms. It finds nothing when standardErrorFile sent the stream
// elsewhere.
bool RunningProgram::WaitForError(std::string_view text, double seconds) const {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    if (StandardErrorSoFar().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Polls for the end and collects the output files only then, when the program itself can add
// nothing more. A program killed at the deadline reports 128 + 9 = 137.
Finished RunningProgram::Wait(double seconds) {
  Finished finished;
  int status = 0;
  struct rusage usage {};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  // wait4 returns 0 while the child still runs. It is used instead of waitpid because it also
  // fills in the child's resource usage.
  while (::wait4(pid_, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::wait4(pid_, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The child has been reaped, so its number may be given to another process; the destructor and
  // Signal must not use it again.
  pid_ = -1;
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  finished.standardOutput = ReadFile(streams_ + "/out");
  finished.standardError = ReadFile(streams_ + "/err");
  finished.peakMemoryKilobytes = usage.ru_maxrss;
  return finished;
}

Finished RunWithoutTerminal(const NoTerminalRun& run) {
  return RunningProgram(run).Wait();
}

// Leaving answerRow unset is what keeps the terminal silent. Only arguments, directory and keys
// are taken from `run`, and standardError stays empty because a terminal mixes both output
// streams.
Finished RunInSilentTerminal(const NoTerminalRun& run) {
  PseudoTerminalRun terminal;
  terminal.arguments = run.arguments;
  terminal.directory = run.directory;
  terminal.keys = run.keys;
  const PseudoTerminalFinished done = RunInPseudoTerminal(terminal);
  Finished finished;
  finished.status = done.status;
  finished.standardOutput = done.written;
  return finished;
}

// Works in three stages: a loop that serves the program until it ends, a drain of its last output,
// and a look at the input it never read.
PseudoTerminalFinished RunInPseudoTerminal(const PseudoTerminalRun& run) {
  // O_NOCTTY keeps the terminal from becoming the test's own controlling terminal. The slave side
  // can be opened only after grantpt and unlockpt.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const std::string slave = ::ptsname(master);
  // Set before the fork, so that the program sees the right size from its first query on.
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(run.columns);
  size.ws_row = static_cast<unsigned short>(run.rows);
  ::ioctl(master, TIOCSWINSZ, &size);
  // Kept open here too, to find afterwards what the program left unread.
  const int slaveHere = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  std::vector<char*> argv;
  for (const std::string& argument : run.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    const int fd = ::open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(master);
    ::close(slaveHere);
    // A user's terminal, whatever the test run has: as an emulator sets it, in UTF-8.
    ::setenv("TERM", "xterm", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_CTYPE");
    // Applied after the defaults above, so a test can override or remove TERM and LANG too.
    for (const auto& [name, value] : run.environment) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    if (::chdir(run.directory.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  using Clock = std::chrono::steady_clock;
  PseudoTerminalFinished finished;
  // Both times go through three states: empty until the trigger is seen, then the moment to send,
  // then time_point::max() once sent. The last is never reached but is not empty, so the trigger,
  // still present in `written`, does not set it off again.
  std::optional<Clock::time_point> answerDue;
  std::optional<Clock::time_point> keysDue;
  int status = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  const auto send = [&](const std::string& bytes) {
    return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  };
  for (;;) {
    struct pollfd ready {
      master, POLLIN, 0
    };
    // The 5 ms limit paces the whole loop. Reading on each round also keeps the terminal's buffer
    // from filling up and blocking the program's writes.
    if (::poll(&ready, 1, 5) > 0) {
      char chunk[4096];
      const ssize_t got = ::read(master, chunk, sizeof chunk);
      if (got > 0) finished.written.append(chunk, static_cast<size_t>(got));
    }
    const auto now = Clock::now();
    // A user answers a question once it is shown; keys typed before it are
    // discarded by the program, as type-ahead.
    if (!keysDue && !run.keys.empty() && finished.written.find("(y/n)?") != std::string::npos) {
      keysDue = now;
    }
    if (!answerDue && run.answerRow && finished.written.find("\x1b[6n") != std::string::npos) {
      answerDue = now + std::chrono::milliseconds(run.answerDelayMilliseconds);
    }
    if (answerDue && now >= *answerDue) {
      // Row 12 and column 1 go out as ESC [12;1R.
      if (!send("\x1b[" + std::to_string(*run.answerRow) + ";" + std::to_string(run.answerColumn) +
                "R")) {
        break;
      }
      answerDue = Clock::time_point::max();
    }
    if (keysDue && now >= *keysDue) {
      if (!send(run.keys)) break;
      keysDue = Clock::time_point::max();
    }
    if (::waitpid(child, &status, WNOHANG) == child) break;
    if (now > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
  }
  // What the program wrote last may still wait in the terminal.
  for (char chunk[4096];;) {
    struct pollfd ready {
      master, POLLIN, 0
    };
    // 50 ms without new output counts as the end.
    if (::poll(&ready, 1, 50) <= 0) break;
    const ssize_t got = ::read(master, chunk, sizeof chunk);
    if (got <= 0) break;
    finished.written.append(chunk, static_cast<size_t>(got));
  }
  // The terminal answers even when the program has ended.
  if (answerDue && *answerDue != Clock::time_point::max()) {
    // This must come before the unread input is collected below: nobody else is there to read a
    // late answer, so it ends up in leftOver.
    std::this_thread::sleep_until(*answerDue);
    send("\x1b[" + std::to_string(*run.answerRow) + ";" + std::to_string(run.answerColumn) + "R");
  }
  // Bytes still queued for reading: in non-canonical mode even a part line shows.
  struct termios mode {};
  if (::tcgetattr(slaveHere, &mode) == 0) {
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // With both values at 0, read returns at once even when nothing is queued, which ends the loop
    // below.
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    ::tcsetattr(slaveHere, TCSANOW, &mode);
  }
  for (char chunk[256];;) {
    const ssize_t got = ::read(slaveHere, chunk, sizeof chunk);
    if (got <= 0) break;
    finished.leftOver.append(chunk, static_cast<size_t>(got));
  }
  ::close(slaveHere);
  ::close(master);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

// Writes the script and starts it in a detached session. The script moves .status into place last,
// so once that file exists it is complete and so are .mode-after and .leftover. The final sleep
// keeps the pane open for the test to look at.
TmuxPane::TmuxPane(const std::string& directory, const std::string& command, int linesBefore,
                   int columns, int rows)
    : directory_(directory), rows_(rows) {
  // Process number and counter together give each pane its own server, even when several test
  // processes run at once.
  static std::atomic<int> counter{0};
  socket_ = "c64test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // A pane run before in the same folder left its status: this one is not it.
  ::unlink((directory_ + "/.status").c_str());
  // The script's trap lets its shell survive Ctrl-C. Because it runs a command instead of ignoring
  // the signal, programs started from the shell get the default handling back.
  std::ostringstream script;
  // A user's terminal, whatever the test run has: UTF-8, and a TERM of its own.
  script << "export LANG=C.UTF-8; unset LC_ALL LC_CTYPE\n"
         << "trap true INT\n"
         << "printf '\\033[H\\033[2J'\n"
         << "i=0; while [ $i -lt " << linesBefore << " ]; do i=$((i+1)); echo \"line $i\"; done\n"
         << "stty -g > .mode-before\n"
         << command << "\n"
         << "echo $? > .status-new; stty -g > .mode-after\n"
         // Whatever the program left unread reaches the shell: catch it.
         << "IFS= read -r -s -t 0.3 -n 64 left; printf '%s' \"$left\" > .leftover\n"
         << "mv .status-new .status\n"
         << "exec sleep 600\n";
  WriteFile(directory_ + "/.pane.sh", script.str());
  // Quoted twice because two shells read it: the one behind popen removes the outer quotes, and
  // the one tmux starts removes the inner ones.
  Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
       ShellQuoted(directory_) + " " +
       ShellQuoted("bash " + ShellQuoted(directory_ + "/.pane.sh")));
}

TmuxPane::~TmuxPane() {
  Tmux("kill-server");
}

// rows_ must follow the window, as Screen cuts or fills its result to that many rows.
void TmuxPane::Resize(int columns, int rows) {
  Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  rows_ = rows;
}

std::string TmuxPane::Tmux(const std::string& arguments) const {
  // -u: the client counts as UTF-8 whatever the test run's locale; otherwise
  // display -p gives each UTF-8 character back as '_'.
  return Capture("TERM=xterm tmux -u -L " + socket_ + " -f /dev/null " + arguments +
                 " 2>/dev/null");
}

// Filling up to rows_ gives blank rows at the bottom an entry too, so Row can ask for them.
std::vector<std::string> TmuxPane::Screen() const {
  std::vector<std::string> rows;
  std::istringstream lines(Tmux("capture-pane -p"));
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  rows.resize(static_cast<size_t>(rows_));
  return rows;
}

// A row outside the screen makes at() throw; row 0 wraps to a huge index and throws as well.
std::string TmuxPane::Row(int row) const {
  return Screen().at(static_cast<size_t>(row - 1));
}

// tmux counts from 0, so "9 0" becomes column 10, row 1. If tmux prints nothing, both stay -1 and
// the result is {0, 0}.
std::pair<int, int> TmuxPane::Cursor() const {
  int column = -1;
  int row = -1;
  std::istringstream(Tmux("display -p '#{cursor_x} #{cursor_y}'")) >> column >> row;
  return {column + 1, row + 1};
}

// With -l the text is sent as characters: "Enter" types five letters, whereas Press would send the
// key.
void TmuxPane::Type(std::string_view literal) const {
  Tmux("send-keys -l " + ShellQuoted(literal));
}

void TmuxPane::Press(std::string_view keyName) const {
  Tmux("send-keys " + std::string(keyName));
}

// Looks at one row at a time, so a text that wraps onto the next row is not found.
bool TmuxPane::WaitForText(std::string_view text, double seconds) const {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& row : Screen()) {
      if (row.find(text) != std::string::npos) return true;
    }
    Pause();
  }
  return false;
}

std::optional<int> TmuxPane::WaitForExit(double seconds) const {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  const std::string status = directory_ + "/.status";
  while (std::chrono::steady_clock::now() < deadline) {
    if (FileExists(status)) {
      // The last bytes the program wrote are drawn once two looks at the
      // screen a moment apart agree.
      std::vector<std::string> screen = Screen();
      // At most 50 looks 20 ms apart, so a screen that keeps changing delays the result by about a
      // second, not forever.
      for (int look = 0; look < 50; ++look) {
        Pause();
        std::vector<std::string> again = Screen();
        if (again == screen) break;
        screen = std::move(again);
      }
      return std::stoi(ReadFile(status));
    }
    Pause();
  }
  return std::nullopt;
}

std::string TmuxPane::ModeBefore() const {
  return ReadFile(directory_ + "/.mode-before");
}
// Complete once WaitForExit has returned a status. It has the same `stty -g` form as ModeBefore,
// so equal strings mean the program put the terminal back as it was.
std::string TmuxPane::ModeAfter() const {
  return ReadFile(directory_ + "/.mode-after");
}

namespace {

struct ProcessState {
  int pid = 0;
  int parent = 0;
  char state = '?';
};

// Every process, from /proc/PID/stat: pid (command) state ppid ...; the
// command may hold spaces.
std::vector<ProcessState> Processes() {
  std::vector<ProcessState> processes;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadFile(entry.path().string() + "/stat");
    // The last parenthesis ends the command, even when the command holds one itself: in "42 (a) b)
    // S 7" the fields start at S.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    ProcessState process;
    process.pid = std::stoi(name);
    fields >> process.state >> process.parent;
    processes.push_back(process);
  }
  return processes;
}

}  // namespace

// Reaches direct children of the pane's shell only; what those started in turn is not signalled.
void TmuxPane::SignalPrograms(int signalNumber) const {
  const int shell = std::stoi(Tmux("display -p '#{pane_pid}'"));
  for (const ProcessState& process : Processes()) {
    if (process.parent == shell) ::kill(process.pid, signalNumber);
  }
}

void TmuxPane::SignalInnermostPrograms(int signalNumber) const {
  const int shell = std::stoi(Tmux("display -p '#{pane_pid}'"));
  const std::vector<ProcessState> processes = Processes();
  // Grows while it is walked, so it ends up holding the shell and all its descendants in the
  // snapshot. The loop uses an index because push_back may move the elements.
  std::vector<int> below = {shell};
  for (size_t i = 0; i < below.size(); ++i) {
    for (const ProcessState& process : processes) {
      if (process.parent == below[i]) below.push_back(process.pid);
    }
  }
  // Starts at 1 to leave out the shell itself. With shell 10, its child 20 and grandchild 30, only
  // 30 has no child and gets the signal.
  for (size_t i = 1; i < below.size(); ++i) {
    const bool hasChild = std::any_of(processes.begin(), processes.end(),
                                      [&](const ProcessState& p) { return p.parent == below[i]; });
    if (!hasChild) ::kill(below[i], signalNumber);
  }
}

// Takes a new snapshot of the processes on each round and walks down from the shell as
// SignalInnermostPrograms does. A stopped program has a state other than 'S', so it keeps the wait
// going.
bool TmuxPane::WaitForProgramsAsleep(double seconds) const {
  const int shell = std::stoi(Tmux("display -p '#{pane_pid}'"));
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    const std::vector<ProcessState> processes = Processes();
    std::vector<int> below = {shell};
    bool asleep = true;
    for (size_t i = 0; i < below.size(); ++i) {
      for (const ProcessState& process : processes) {
        if (process.parent != below[i]) continue;
        below.push_back(process.pid);
        asleep = asleep && process.state == 'S';
      }
    }
    // The size check asks for at least one program below the shell; otherwise the wait would
    // succeed before the command had even started.
    if (asleep && below.size() > 1) return true;
    Pause();
  }
  return false;
}

bool TmuxPane::WaitForTerminalMode(std::string_view setting, double seconds) const {
  std::string tty = Tmux("display -p '#{pane_tty}'");
  while (!tty.empty() && tty.back() == '\n') tty.pop_back();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string mode = Capture("stty -a -F " + ShellQuoted(tty) + " 2>/dev/null");
    // A whole setting: at the start, or after a space or a line end.
    for (size_t at = mode.find(setting); at != std::string::npos; at = mode.find(setting, at + 1)) {
      // This keeps "icanon" from matching inside "-icanon", where the character before it is a
      // dash.
      if (at == 0 || mode[at - 1] == ' ' || mode[at - 1] == '\n') return true;
    }
    Pause();
  }
  return false;
}

int TmuxPane::HistorySize() const {
  return std::stoi(Tmux("display -p '#{history_size}'"));
}

// The script's read waits 0.3 s, takes at most 64 characters and stops at a line end. It does not
// echo them, so the screen stays as the program left it.
std::string TmuxPane::LeftoverInput() const {
  return ReadFile(directory_ + "/.leftover");
}

}  // namespace testing_support
