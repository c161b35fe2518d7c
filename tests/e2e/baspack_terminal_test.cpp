// BASPACK in a real terminal: a private tmux server with an 80 x 25 pane.
#include <gtest/gtest.h>

#include <chrono>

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

TEST(BaspackInTerminal, BannerAndUsageFromTheTopOfTheScreen) {
  ScratchDir dir;
  TmuxPane pane(dir.path(), Baspack(""));
  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::string> expected = {
      "",
      "BASPACK V1.0",
      "   packs YOUR typed-in listings into c64 basic files",
      "   BASIC V2",
      "",
      "Usage:  BASPACK [-o] <FileName.Extension>",
      "",
      "Creates a c64 file <FileName>.bas plus an additional <FileName>.out if -o",
      "specified",
      "",
  };
  const std::vector<std::string> screen = pane.Screen();
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 10), expected);
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
}

TEST(BaspackInTerminal, MissingInput) {
  ScratchDir dir;
  TmuxPane pane(dir.path(), Baspack("missing.txt"), 3);
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.Row(9), "ERROR: File `missing.txt` not in current directory!");
  EXPECT_EQ(pane.Cursor().second, 10);  // the shell's next line
}

// Where the figure lands depends on where the program started: two rows above
// the cursor, or the cursor's own row after the screen scrolled at the bottom.
TEST(BaspackInTerminal, ProgressRowFollowsTheCursor) {
  struct Case {
    int linesBefore;
    int figureRow;
    std::string leftOfFigure;
  };
  const Case cases[] = {
      {0, 4, ""},    // near the top: over the banner's "   BASIC V2"
      {10, 14, ""},  // in the middle
      {30, 23, ""},  // on the last row: the screen scrolled
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing + "5 x\r\n3 y\r\n");
    TmuxPane pane(dir.path(), Baspack("prog.txt"), c.linesBefore);
    ASSERT_EQ(pane.WaitForExit(), 0) << c.linesBefore;
    EXPECT_EQ(pane.Row(c.figureRow), "converting file: 100%") << c.linesBefore;
    // The invalid-line messages are written over each other on the next row.
    EXPECT_EQ(pane.Row(c.figureRow + 1), "ERROR: invalid line or line number out of range #2")
        << c.linesBefore;
    EXPECT_EQ(pane.Cursor(), std::make_pair(1, c.figureRow + 2)) << c.linesBefore;
    EXPECT_EQ(dir.Read("prog.bas").size(), 22u);
  }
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

TEST(BaspackInTerminal, AnswersToBothQuestions) {
  struct Case {
    std::string keys;
    bool listingReplaced;
    bool programReplaced;
  };
  const Case cases[] = {{"yy", true, true}, {"ny", false, true}, {"yY", false, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing);
    dir.Write("prog.bas", "old program");
    dir.Write("prog.out", "old listing");
    TmuxPane pane(dir.path(), Baspack("-o prog.txt"));
    ASSERT_TRUE(pane.WaitForText("prog.out` exists")) << c.keys;
    pane.Type(c.keys.substr(0, 1));
    ASSERT_TRUE(pane.WaitForText("prog.bas` exists")) << c.keys;
    pane.Type(c.keys.substr(1, 1));
    ASSERT_EQ(pane.WaitForExit(), 0) << c.keys;
    EXPECT_EQ(dir.Read("prog.out") != "old listing", c.listingReplaced) << c.keys;
    EXPECT_EQ(dir.Read("prog.bas") != "old program", c.programReplaced) << c.keys;
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore()) << c.keys;
    // Two questions: the figure is written over the first, and the rest of
    // that row stays visible. The keys are not echoed.
    const std::string firstQuestion =
        c.programReplaced ? "converting file: 100%s" : "File `prog.out` exists";
    EXPECT_EQ(pane.Row(6), firstQuestion + ". Shall it be overwritten (y/n)?") << c.keys;
    EXPECT_EQ(pane.Row(7), "File `prog.bas` exists. Shall it be overwritten (y/n)?");
    EXPECT_EQ(pane.Row(8), "");
  }
}

// The console wraps after the last column at once, as the terminal is made
// to: a message of exactly 80 characters and its line end leave an empty row.
TEST(BaspackInTerminal, AFullRowThenALineEndLeavesAnEmptyRow) {
  ScratchDir dir;
  const std::string name(40, 'n');  // 13 + 40 + 27 characters of message
  TmuxPane pane(dir.path(), Baspack(name));
  ASSERT_EQ(pane.WaitForExit(), 0);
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
      "converting file: 100%s. Shall it be over",
      "written (y/n)?",
  };
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 8), expected);
  EXPECT_EQ(dir.Read("prog.bas"), testing_support::kSampleProgram);
}

// A key typed before the program asked is kept and answers the question.
TEST(BaspackInTerminal, KeysTypedAheadAnswerTheQuestion) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  dir.Write("prog.bas", "old program");
  TmuxPane pane(dir.path(), "sleep 0.5; " + Baspack("prog.txt"));
  pane.Type("y");
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(dir.Read("prog.bas"), testing_support::kSampleProgram);
}

TEST(BaspackInTerminal, CtrlCAtAQuestionEndsWith255) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  dir.Write("prog.bas", "old program");
  TmuxPane pane(dir.path(), Baspack("prog.txt"), 5);
  ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
  pane.Press("C-c");
  ASSERT_EQ(pane.WaitForExit(), 255);
  EXPECT_EQ(pane.Row(12), "^C");
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
  EXPECT_EQ(dir.Read("prog.bas"), "old program");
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
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput,
            "\x1b[6n\r\nBASPACK V1.0\r\n   packs YOUR typed-in listings into c64 basic files\r\n"
            "   BASIC V2\r\n\r\nFile `prog.bas` exists. Shall it be overwritten (y/n)?\r\n"
            "\r\n\r\nconverting file: 47%\r\nconverting file: 84%\r\nconverting file: 100%\r\n"
            "\aERROR: invalid line or line number out of range #1\r\n");
  EXPECT_EQ(dir.Read("prog.bas"), testing_support::kSampleProgram);
}

}  // namespace
