// BASPACK in a real terminal: a private tmux server with an 80 x 25 pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::ScratchDir;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;

std::string Baspack(const std::string& arguments) {
  return ShellQuoted(BASPACK_PATH) + " " + arguments;
}

// The figure written last stands above the summary's NOTE (which, written
// where the figure leaves the cursor, covers the last invalid-line message,
// as every text after the figure does): the run ends with the cursor below
// that NOTE, so the shell's prompt does not cover it.
TEST(BaspackInTerminal, TheLastMessageStaysAboveThePrompt) {
  // The NOTE takes two rows: on the last rows the screen scrolls by one.
  for (const auto& [linesBefore, figureRow] : {std::pair{0, 4}, {10, 14}, {30, 22}}) {
    ScratchDir dir;
    dir.Write("prog.txt", "10 print \"hi\"\r\n5 x\r\n7 y\r\n8 z\r\n20 goto 10\r\n");
    TmuxPane pane(dir.path(), Baspack("prog.txt"), linesBefore);
    ASSERT_EQ(pane.WaitForExit(), 1) << linesBefore;  // lines left out
    EXPECT_EQ(pane.Row(figureRow), "converting file: 100%") << linesBefore;
    EXPECT_EQ(pane.Row(figureRow + 1) + pane.Row(figureRow + 2),
              "NOTE: 3 lines of `prog.txt` were left out, the first is line 2 of the file: -v "
              "names each with its reason.")
        << linesBefore;
    EXPECT_EQ(pane.Cursor(), std::make_pair(1, figureRow + 3)) << linesBefore;
    EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram);
  }
}

// A message written on the last row: its line end scrolls the screen by one
// row, and nothing more is written.
TEST(BaspackInTerminal, TextOnTheLastRowScrollsTheScreenOnce) {
  ScratchDir dir;
  TmuxPane pane(dir.path(), Baspack("missing.txt"), 30);
  ASSERT_EQ(pane.WaitForExit(), 2);
  EXPECT_EQ(pane.Row(24), "ERROR: File `missing.txt` not in current directory!");
  EXPECT_EQ(pane.Row(22), "   BASIC V2");
  EXPECT_EQ(pane.Row(1), "line 13");  // 30 lines, the banner and the message: 6 rows scrolled
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, 25));
}

TEST(BaspackInTerminal, FigureStandsTwoRowsAboveTheCursorAfterAQuestion) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  dir.Write("prog.bas", "old");
  TmuxPane pane(dir.path(), Baspack("prog.txt"));
  ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
  EXPECT_EQ(pane.Row(6), "File `prog.bas` exists. Shall it be overwritten (y/n)?");
  pane.Type("y");
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.Row(5), "converting file: 100%");
  EXPECT_EQ(pane.Row(6), "File `prog.bas` exists. Shall it be overwritten (y/n)?");
  EXPECT_EQ(dir.Read("prog.bas").size(), 22u);
}

// The console wraps after the last column at once, as the terminal is made
// to: a message of exactly 80 characters and its line end leave an empty row.
TEST(BaspackInTerminal, AFullRowThenALineEndLeavesAnEmptyRow) {
  ScratchDir dir;
  const std::string name(40, 'n');  // 13 + 40 + 27 characters of message
  TmuxPane pane(dir.path(), Baspack(name));
  ASSERT_EQ(pane.WaitForExit(), 2);
  EXPECT_EQ(pane.Row(6), "ERROR: File `" + name + "` not in current directory!");
  EXPECT_EQ(pane.Row(7), "");
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, 8));
}

// In a narrow window long lines wrap, and the figure still lands two rows
// above where the cursor really was.
TEST(BaspackInTerminal, NarrowWindowWrapsAndPlacesTheFigure) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  dir.Write("prog.bas", "old program");
  TmuxPane pane(dir.path(), Baspack("prog.txt"), 0, 40);
  ASSERT_TRUE(pane.WaitForText("written (y/n)?"));
  pane.Type("y");
  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::string> screen = pane.Screen();
  const std::vector<std::string> expected = {
      "",
      "BASPACK V1.0",
      "   packs YOUR typed-in listings into c64",
      " basic files",
      "   BASIC V2",
      "",
      "converting file: 100%",
      "written (y/n)?",
  };
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 8), expected);
  EXPECT_EQ(dir.Read("prog.bas"), testing_support::kSampleProgram);
}

// Wide characters take two columns: with this name the question needs two
// rows of a 60-column window, the figure lands two rows above the cursor as
// after any question, and the run ends below the question's second row.
TEST(BaspackInTerminal, AWideNameWrapsTheQuestionAsTheTerminalDoes) {
  ScratchDir dir;
  const std::string name =
      "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97"
      "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97";  // 8 x 2 columns
  dir.Write(name + ".txt", kSampleListing);
  dir.Write(name + ".bas", "old program");
  TmuxPane pane(dir.path(), Baspack(ShellQuoted(name + ".txt")), 0, 60);
  ASSERT_TRUE(pane.WaitForText("(y/n)?"));
  EXPECT_EQ(pane.Row(6), "File `" + name + ".bas` exists. Shall it be overwritten");
  EXPECT_EQ(pane.Row(7), "(y/n)?");
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, 8));
  pane.Type("y");
  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::string> screen = pane.Screen();
  const std::vector<std::string> expected = {
      "",
      "BASPACK V1.0",
      "   packs YOUR typed-in listings into c64 basic files",
      "   BASIC V2",
      "",
      "converting file: 100%",
      "(y/n)?",
      "",
  };
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 8), expected);
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, 8));
  EXPECT_EQ(dir.Read(name + ".bas"), kSampleProgram);
}

// Combining marks take no column: 45 letters with an accent are 45 columns,
// and the message wraps after the last column, not before.
TEST(BaspackInTerminal, CombiningMarksTakeNoColumn) {
  ScratchDir dir;
  std::string name;
  for (int i = 0; i < 45; ++i) name += "e\xcc\x81";  // e and U+0301
  TmuxPane pane(dir.path(), Baspack(ShellQuoted(name)));
  ASSERT_EQ(pane.WaitForExit(), 2);
  EXPECT_EQ(pane.Row(6), "ERROR: File `" + name + "` not in current direc");
  EXPECT_EQ(pane.Row(7), "tory!");
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, 8));
}

// A key typed before the program asked does not answer the question (it
// was meant for something else); the key pressed once it is shown does.
TEST(BaspackInTerminal, OnlyAKeyPressedAfterTheQuestionAnswersIt) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  dir.Write("prog.bas", "old program");
  TmuxPane pane(dir.path(), "sleep 0.5; " + Baspack("prog.txt"));
  pane.Type("y");
  ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
  EXPECT_EQ(pane.WaitForExit(0.3), std::nullopt);
  EXPECT_EQ(dir.Read("prog.bas"), "old program");
  pane.Type("y");
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(dir.Read("prog.bas"), testing_support::kSampleProgram);
}

// Started as a background job from an interactive shell, the program
// neither changes the terminal's mode nor asks for the cursor: it writes as
// without a terminal, on the terminal, and is not stopped, even when the
// terminal stops background output.
TEST(BaspackInTerminal, BackgroundJobWritesAsText) {
  for (const std::string tostop : {"-tostop", "tostop"}) {
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing + "5 x\r\n");
    // Waits for the job to end or to be stopped, and kills a stopped one.
    // The shell is interactive so that the job gets the signals' defaults.
    const std::string job =
        "stty " + tostop + "; " + Baspack("prog.txt") +
        " & job=$!; i=0; state=; while [ $i -lt 100 ]; do i=$((i+1));"
        " state=$(cut -d' ' -f3 /proc/$job/stat 2>/dev/null);"
        " case $state in ''|T|Z) break;; esac; sleep 0.05; done;"
        " echo \"$state\" > .state; kill -9 $job 2>/dev/null; wait $job; status=$?;"
        " stty -tostop; exit $status";
    const std::string command =
        "bash --norc --noprofile -i -c " + ShellQuoted(job) + " 2>/dev/null";
    TmuxPane pane(dir.path(), command, 2);
    ASSERT_EQ(pane.WaitForExit(10), 1) << tostop << " " << dir.Read(".state");
    const std::vector<std::string> screen = pane.Screen();
    const std::vector<std::string> expected = {
        "line 1",
        "line 2",
        "",
        "BASPACK V1.0",
        "   packs YOUR typed-in listings into c64 basic files",
        "   BASIC V2",
        "",
        "",
        "",
        "converting file: 47%",
        "converting file: 84%",
        "converting file: 100%",
        "ERROR: invalid line or line number out of range #1",
        "NOTE: 1 line of `prog.txt` was left out, the first is line 3 of the file: -v nam",
        "es each with its reason.",
        "",
    };
    EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 16), expected) << tostop;
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore()) << tostop;
    EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram) << tostop;
  }
}

// A background job that reads a key waits, stopped, until it is brought to
// the foreground; there one key answers, unechoed and without Enter, and the
// terminal's mode is given back at the end.
TEST(BaspackInTerminal, BackgroundJobWaitsForTheForegroundToReadAKey) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  dir.Write("prog.bas", "old program");
  const std::string job =
      Baspack("prog.txt") + " & job=$!; sleep 1; cut -d' ' -f3 /proc/$job/stat > .state; fg %1";
  TmuxPane pane(dir.path(), "bash --norc --noprofile -i -c " + ShellQuoted(job) + " 2>/dev/null");
  ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
  for (int i = 0; i < 100 && !dir.Exists(".state"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(dir.Read(".state"), "T\n");
  EXPECT_EQ(dir.Read("prog.bas"), "old program");
  pane.Type("y");
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram);
  for (const std::string& row : pane.Screen()) EXPECT_NE(row, "y");  // not echoed
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
}

// After a resize, or a stop and a continue at a question (the shell writes in
// between), the console no longer knows the screen: nothing already on it is
// written over, and the rest of the run follows below as text comes.
TEST(BaspackInTerminal, AScreenChangedAtAQuestionIsNotWrittenOver) {
  const std::vector<std::string> before = {
      "line 1",
      "line 2",
      "",
      "BASPACK V1.0",
      "   packs YOUR typed-in listings into c64 basic files",
      "   BASIC V2",
      "",
      "File `prog.bas` exists. Shall it be overwritten (y/n)?",
  };
  const std::vector<std::string> after = {
      "converting file: 47%",
      "converting file: 84%",
      "converting file: 100%",
      "ERROR: invalid line or line number out of range #1",
  };
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped and continued" : "resized");
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing + "5 x\r\n");
    dir.Write("prog.bas", "old program");
    // Ctrl-Z needs an interactive shell with job control, typed into; the
    // pane's own shell will do for a resize.
    TmuxPane pane(dir.path(), stopped ? "bash --norc --noprofile -i" : Baspack("prog.txt"),
                  stopped ? 0 : 2);
    if (stopped) {
      pane.Type("PS1='$ '; clear; echo line 1; echo line 2; " + Baspack("prog.txt"));
      pane.Press("Enter");
    }
    ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
    if (stopped) {
      pane.Press("C-z");
      ASSERT_TRUE(pane.WaitForText("Stopped"));
      pane.Type("fg");
      pane.Press("Enter");
      // Continued, the program takes its mode back before it reads again.
      ASSERT_TRUE(pane.WaitForProgramsAsleep());
    } else {
      pane.Resize(80, 35);
      ASSERT_TRUE(pane.WaitForTerminalMode("rows 35;"));
    }
    pane.Type("y");
    ASSERT_TRUE(pane.WaitForText("its reason."));
    const std::vector<std::string> screen = pane.Screen();
    EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 8), before);
    const auto figures = std::find(screen.begin(), screen.end(), after[0]);
    ASSERT_NE(figures, screen.end());
    EXPECT_EQ(std::vector<std::string>(figures, figures + 4), after);
    // below the message and the two rows of the summary's NOTE
    EXPECT_EQ(pane.Cursor().second, figures - screen.begin() + 7);
    EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram);
  }
}

}  // namespace

namespace {

// A terminal that does not answer the cursor-position query is written to as
// text comes: no placement, and each changed figure on a line of its own.
TEST(BaspackInSilentTerminal, WritesAsTextComes) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing + "5 x\r\n");
  dir.Write("prog.bas", "old program");
  const auto started = std::chrono::steady_clock::now();
  const testing_support::Finished run =
      testing_support::RunInSilentTerminal({{BASPACK_PATH, "prog.txt"}, "y", dir.path()});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standardOutput,
            "\x1b[6n\r\nBASPACK V1.0\r\n   packs YOUR typed-in listings into c64 basic files\r\n"
            "   BASIC V2\r\n\r\nFile `prog.bas` exists. Shall it be overwritten (y/n)?\r\n"
            "\r\n\r\nconverting file: 47%\r\nconverting file: 84%\r\nconverting file: 100%\r\n"
            "\aERROR: invalid line or line number out of range #1\r\n"
            "NOTE: 1 line of `prog.txt` was left out, the first is line 3 of the file: -v names "
            "each with its reason.\r\n");
  EXPECT_EQ(dir.Read("prog.bas"), testing_support::kSampleProgram);
}

}  // namespace

namespace {

// A terminal that answers the cursor query gets exactly the run's text: the
// usage text ends at column 1 below itself, so nothing is added at the end.
TEST(BaspackInAnsweringTerminal, UsageTextIsAllThatIsWritten) {
  ScratchDir dir;
  testing_support::PseudoTerminalRun run;
  run.arguments = {BASPACK_PATH};
  run.directory = dir.path();
  run.answerRow = 3;
  const testing_support::PseudoTerminalFinished done = testing_support::RunInPseudoTerminal(run);
  EXPECT_EQ(done.status, 2);
  EXPECT_EQ(done.written,
            "\x1b[6n\r\nBASPACK V1.0\r\n   packs YOUR typed-in listings into c64 basic files\r\n"
            "   BASIC V2\r\n\r\nUsage:  BASPACK [-o] <FileName.Extension>\r\n\r\n"
            "Creates a c64 file <FileName>.bas plus an additional <FileName>.out if -o\r\n"
            "specified\r\nNo file name: the last argument names the file.\r\n");
  EXPECT_EQ(done.leftOver, "");
}

// A terminal that answers the cursor query after the bound: the program
// writes as text, and reads the late answer before it ends instead of
// leaving it for the shell to take as typed keys.
TEST(BaspackInAnsweringTerminal, ALateCursorAnswerIsNotLeftForTheShell) {
  ScratchDir dir;
  testing_support::PseudoTerminalRun run;
  run.arguments = {BASPACK_PATH, "missing.txt"};
  run.directory = dir.path();
  run.answerRow = 3;
  run.answerDelayMilliseconds = 800;
  const auto started = std::chrono::steady_clock::now();
  const testing_support::PseudoTerminalFinished done = testing_support::RunInPseudoTerminal(run);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
  EXPECT_EQ(done.status, 2);
  EXPECT_EQ(done.written,
            "\x1b[6n\r\nBASPACK V1.0\r\n   packs YOUR typed-in listings into c64 basic files\r\n"
            "   BASIC V2\r\n\r\n\aERROR: File `missing.txt` not in current directory!\r\n");
  EXPECT_EQ(done.leftOver, "");
}

}  // namespace
