// Running the built programs as a user would: without a terminal (a new
// session, keys piped on standard input) or inside a private tmux server.
#pragma once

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
};

struct NoTerminalRun {
  std::vector<std::string> arguments;  // the program first
  std::string keys;                    // standard input
  std::string directory;               // working directory
  bool asUnprivilegedUser = false;     // run as nobody (when started as root)
};

// Starts the program in a session of its own, so that it has no controlling
// terminal, and waits for it (at most 30 seconds).
Finished RunWithoutTerminal(const NoTerminalRun& run);

// Runs the program on a pseudo-terminal of its own that never answers the
// cursor-position query, typing `keys` once its first output arrived, and
// returns all it wrote to the terminal as standard output.
Finished RunInSilentTerminal(const NoTerminalRun& run);

// Whether `standardOutput` is exactly the stop's message for `errorNumber`:
// "Runtime error NNN at SSSS:OOOO." and CR LF, with upper-case hex digits.
bool IsStopMessage(std::string_view standardOutput, int errorNumber);
// Expects a run that ended in the stop with `errorNumber`.
void ExpectStop(const Finished& run, int errorNumber);

// Quotes a text for the shell.
std::string ShellQuoted(std::string_view text);

// A detached tmux pane of 25 rows (80 columns unless told) on a private server. The pane clears the
// screen, prints `linesBefore` lines to place the cursor, notes the terminal's
// mode, runs the command, and then notes the mode again, the input the
// program left unread, and the exit status.
class TmuxPane {
 public:
  TmuxPane(const std::string& directory, const std::string& command, int linesBefore = 0,
           int columns = 80);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::vector<std::string> Screen() const;  // 25 rows, trailing spaces dropped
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

 private:
  std::string Tmux(const std::string& arguments) const;

  std::string directory_;
  std::string socket_;
};

}  // namespace testing_support
