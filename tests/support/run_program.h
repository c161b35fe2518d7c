// Running the built programs as a user would: without a terminal (a new
// session, keys piped on standard input) or inside a private tmux server.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

struct Finished {
  int status = -1;  // exit status, or 128 + signal number
  std::string standardOutput;
  std::string standardError;
  long peakMemoryKilobytes = 0;  // the most memory the program held at once
};

struct NoTerminalRun {
  std::vector<std::string> arguments;  // the program first
  std::string keys;                    // standard input
  std::string directory;               // working directory
  bool asUnprivilegedUser = false;     // run as nobody (when started as root)
  bool closedStandardStreams = false;  // started with 0, 1 and 2 closed (keys unused)
  bool closedStandardInput = false;    // started with 0 closed (keys unused)
  // Standard input from this file (a FIFO, say) instead of the keys, opened
  // non-blocking when asked.
  std::string standardInputFile{};
  bool nonBlockingInput = false;
  // Standard error to this file (a FIFO nobody reads, say) instead of being
  // kept for Finished.
  std::string standardErrorFile{};
};

// A program started in a session of its own, so that it has no controlling
// terminal, with its standard output and error going to files.
class RunningProgram {
 public:
  explicit RunningProgram(const NoTerminalRun& run);
  ~RunningProgram();  // a program still running is killed
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void Signal(int signalNumber) const;
  // The program's process, while it runs.
  pid_t Pid() const { return pid_; }
  // What it wrote to standard error so far.
  std::string StandardErrorSoFar() const;
  // Waits until its standard error holds `text`; false after `seconds`.
  bool WaitForError(std::string_view text, double seconds = 10) const;
  // Waits for the end (killing it after `seconds`).
  Finished Wait(double seconds = 30);

 private:
  std::string streams_;  // a folder of its own for the standard streams
  pid_t pid_ = -1;
};

// Starts the program as RunningProgram does and waits for it (at most 30 seconds).
Finished RunWithoutTerminal(const NoTerminalRun& run);

// Runs the program on a pseudo-terminal of its own that never answers the
// cursor-position query, typing `keys` once its first output arrived, and
// returns all it wrote to the terminal as standard output.
Finished RunInSilentTerminal(const NoTerminalRun& run);

struct PseudoTerminalRun {
  std::vector<std::string> arguments;  // the program first
  std::string directory;               // working directory
  // The answer to the cursor-position query, ESC [ row ; column R, sent this
  // long after the query; no answer without a row.
  std::optional<int> answerRow;
  int answerColumn = 1;
  int answerDelayMilliseconds = 0;
  int columns = 80;
  int rows = 25;
  std::string keys;  // typed once the program has asked its question, "(y/n)?"
  // Variables set in the program's environment (unset: nullopt).
  std::vector<std::pair<std::string, std::optional<std::string>>> environment{};
};

struct PseudoTerminalFinished {
  int status = -1;       // exit status, or 128 + signal number
  std::string written;   // all the program wrote to the terminal
  std::string leftOver;  // bytes sent to the terminal that nothing read
};

// Runs the program on a pseudo-terminal of its own (its controlling
// terminal, and its standard streams), at most 10 seconds.
PseudoTerminalFinished RunInPseudoTerminal(const PseudoTerminalRun& run);

// Whether `standardOutput` is exactly the stop's message for `errorNumber`:
// "Runtime error NNN at SSSS:OOOO." and CR LF, with upper-case hex digits.
bool IsStopMessage(std::string_view standardOutput, int errorNumber);
// Expects a run that ended in the stop with `errorNumber`.
void ExpectStop(const Finished& run, int errorNumber);

// Quotes a text for the shell.
std::string ShellQuoted(std::string_view text);

// A detached tmux pane (80 x 25 unless told) on a private server. The pane clears the
// screen, prints `linesBefore` lines to place the cursor, notes the terminal's
// mode, runs the command, and then notes the mode again, the input the
// program left unread, and the exit status.
class TmuxPane {
 public:
  TmuxPane(const std::string& directory, const std::string& command, int linesBefore = 0,
           int columns = 80, int rows = 25);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::vector<std::string> Screen() const;  // every row, trailing spaces dropped
  std::string Row(int row) const;           // counted from 1
  std::pair<int, int> Cursor() const;       // column and row, counted from 1
  void Type(std::string_view literal) const;
  void Press(std::string_view keyName) const;
  bool WaitForText(std::string_view text, double seconds = 5) const;
  std::optional<int> WaitForExit(double seconds = 5) const;
  std::string ModeBefore() const;
  std::string ModeAfter() const;
  // Bytes typed during the run that the program left for the shell.
  std::string LeftoverInput() const;
  // Sends a signal to the programs the pane's shell started.
  void SignalPrograms(int signalNumber) const;
  // Sends a signal to the programs at the bottom of the pane's processes
  // (those started by a shell the pane's shell runs, say).
  void SignalInnermostPrograms(int signalNumber) const;
  // Waits until every program below the pane's shell sleeps (waits for
  // input, say): a stopped job brought back has run on to its next read.
  bool WaitForProgramsAsleep(double seconds = 5) const;
  // Waits until the pane's terminal shows `setting` in `stty -a` ("-icanon"
  // once a program has taken its run mode, "rows 35;" after a resize).
  bool WaitForTerminalMode(std::string_view setting, double seconds = 5) const;
  // Rows that scrolled off the top of the window so far.
  int HistorySize() const;
  // Gives the window a new size, as a user dragging its corner would.
  void Resize(int columns, int rows);

 private:
  std::string Tmux(const std::string& arguments) const;

  std::string directory_;
  std::string socket_;
  int rows_;
};

}  // namespace testing_support
