// No file lost or damaged, and the terminal always given back: full disks,
// declined questions, outputs that are the input, Ctrl-C, SIGTERM and keys
// that send escape sequences.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::ExpectStop;
using testing_support::Finished;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;

TEST(Faults, AFullDiskStopsWith101AndSparesTheOtherFiles) {
  struct Case {
    std::vector<std::string> arguments;
    std::string full;  // the output that is /dev/full
  };
  const Case cases[] = {
      {{BASPACK_PATH, "-o", "prog.txt"}, "prog.bas"},
      {{BASPACK_PATH, "-o", "prog.txt"}, "prog.out"},
      {{BASLIST_PATH, "prog.prg"}, "prog.txt"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const bool listing = c.arguments[0] == BASLIST_PATH;
    if (listing) {
      dir.Write("prog.prg", kSampleProgram);
    } else {
      dir.Write("prog.txt", kSampleListing);
    }
    dir.Write("other.txt", "someone else's");
    ASSERT_EQ(::symlink("/dev/full", dir.File(c.full).c_str()), 0);
    const Finished run = RunWithoutTerminal({c.arguments, "yy", dir.path()});
    ExpectStop(run, 101);
    EXPECT_EQ(listing ? dir.Read("prog.prg") : dir.Read("prog.txt"),
              listing ? kSampleProgram : kSampleListing)
        << c.full;
    EXPECT_EQ(dir.Read("other.txt"), "someone else's");
  }
}

TEST(Faults, BaslistRefusesLinksToItsInput) {
  ScratchDir dir;
  ::mkdir(dir.File("other").c_str(), 0777);
  dir.Write("hard.prg", kSampleProgram);
  dir.Write("other/soft.prg", kSampleProgram);
  ASSERT_EQ(::link(dir.File("hard.prg").c_str(), dir.File("hard.txt").c_str()), 0);
  ASSERT_EQ(::symlink("other/soft.prg", dir.File("soft.txt").c_str()), 0);
  for (const char* input : {"hard.prg", "other/soft.prg"}) {
    const Finished run = RunWithoutTerminal({{BASLIST_PATH, input}, "y", dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.standardError.find("is the input file itself!"), std::string::npos) << input;
  }
  EXPECT_EQ(dir.Read("hard.prg"), kSampleProgram);
  EXPECT_EQ(dir.Read("other/soft.prg"), kSampleProgram);
}

// Keys with escape sequences answer the question as 0 (declined) and leave
// nothing of themselves for the shell.
TEST(Faults, FunctionKeysAreConsumedWhole) {
  for (const char* key : {"F1", "F5", "F12", "Up", "Home", "PageDown", "Escape"}) {
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing);
    dir.Write("prog.bas", "old program");
    TmuxPane pane(dir.path(), ShellQuoted(BASPACK_PATH) + " prog.txt");
    ASSERT_TRUE(pane.WaitForText("Shall it be overwritten")) << key;
    pane.Press(key);
    ASSERT_EQ(pane.WaitForExit(), 0) << key;
    EXPECT_EQ(dir.Read("prog.bas"), "old program") << key;
    EXPECT_EQ(pane.LeftoverInput(), "") << key;
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore()) << key;
  }
}

TEST(Faults, SigtermAtAQuestionGivesTheTerminalBack) {
  for (const char* program : {BASPACK_PATH, BASLIST_PATH}) {
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing);  // BASPACK's input, BasList's listing
    dir.Write("prog.bas", kSampleProgram);  // the other way round
    const std::string input = program == std::string(BASPACK_PATH) ? "prog.txt" : "prog.bas";
    TmuxPane pane(dir.path(), ShellQuoted(program) + " " + input);
    ASSERT_TRUE(pane.WaitForText("Shall it be overwritten")) << program;
    pane.SignalPrograms(SIGTERM);
    ASSERT_EQ(pane.WaitForExit(), 128 + SIGTERM) << program;
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore()) << program;
    EXPECT_EQ(dir.Read("prog.txt"), kSampleListing);
    EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram);
  }
}

// A listing that arrives slowly through a pipe keeps the conversion going;
// Ctrl-C ends it at the next figure.
TEST(Faults, CtrlCDuringALongConversion) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("feed.txt").c_str(), 0666), 0);
  const std::string feeder =
      "(i=0; while [ $i -lt 3000 ]; do i=$((i+1)); echo \"$i print $i\"; sleep 0.01; done"
      " > feed.txt) 2>/dev/null &\n";
  TmuxPane pane(dir.path(), feeder + ShellQuoted(BASPACK_PATH) + " feed.txt", 2);
  ASSERT_TRUE(pane.WaitForText("converting file: 100%"));
  pane.Press("C-c");
  ASSERT_EQ(pane.WaitForExit(), 255);
  EXPECT_EQ(pane.Row(6), "converting file: 100%");
  EXPECT_EQ(pane.Row(7), "^C");
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
  // What was converted so far stays: the load address and whole lines.
  const std::string program = dir.Read("feed.bas");
  EXPECT_EQ(program.substr(0, 2), std::string("\x01\x08", 2));
}

// A listing that stops arriving: Ctrl-C still ends the run at once.
TEST(Faults, CtrlCWhileWaitingForInput) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("feed.txt").c_str(), 0666), 0);
  const std::string feeder = "(echo '10 print'; sleep 20) > feed.txt &\n";
  TmuxPane pane(dir.path(), feeder + ShellQuoted(BASPACK_PATH) + " feed.txt");
  ASSERT_TRUE(pane.WaitForText("converting file: 100%"));
  pane.Press("C-c");
  ASSERT_EQ(pane.WaitForExit(2), 255);
  EXPECT_EQ(pane.Row(5), "^C");
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
}

TEST(Faults, ControlBytesOfANameNeverReachTheTerminal) {
  ScratchDir dir;
  TmuxPane pane(dir.path(), ShellQuoted(BASLIST_PATH) + " \"$(printf '\\033[2J\\033]0;t\\007x')\"");
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.Row(6), "ERROR: File `?[2J?]0;tx` not in current directory!");
  EXPECT_EQ(pane.Row(2), "BasList V1.0");  // the screen was not cleared
}

}  // namespace
