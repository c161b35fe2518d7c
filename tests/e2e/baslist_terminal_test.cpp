// BasList in a real terminal: a private tmux server with an 80 x 25 pane.
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::ScratchDir;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;

// The program's path is quoted for the shell, but `arguments` is appended as it stands, so a name
// with spaces would have to be quoted by the caller.
std::string Baslist(const std::string& arguments) {
  return ShellQuoted(BASLIST_PATH) + " " + arguments;
}

TEST(BaslistInTerminal, BannerAndUsage) {
  ScratchDir dir;
  // Without a file name the usage text follows the banner, and the run still ends with status 0.
  TmuxPane pane(dir.path(), Baslist(""));
  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::string> expected = {
      "",
      "BasList V1.0",
      "   lists c64 basic files as plain text",
      "   converts YOUR old 64er listings to text format",
      "",
      "Usage:  BasList <FileName.Extension>",
      "",
      "Creates an ASCII-file <FileName>.txt from a c64 basic file",
      "",
  };
  const std::vector<std::string> screen = pane.Screen();
  // The 9 is the number of texts in `expected`, and both have to change together.
  EXPECT_EQ(std::vector<std::string>(screen.begin(), screen.begin() + 9), expected);
}

TEST(BaslistInTerminal, MissingInput) {
  ScratchDir dir;
  TmuxPane pane(dir.path(), Baslist("games/demo.prg"));
  ASSERT_EQ(pane.WaitForExit(), 0);
  // Rows count from 1: the banner takes rows 1 to 5 with its empty lines, which puts the next
  // message on row 6.
  EXPECT_EQ(pane.Row(6), "ERROR: File `games/demo.prg` not in current directory!");
}

// The figure stands one row above the cursor: on the banner's closing empty
// line, or over the question when one was asked, or, at the bottom, on the
// row the line end scrolled up.
TEST(BaslistInTerminal, ProgressRowFollowsTheCursor) {
  struct Case {
    int linesBefore;
    int figureRow;
    int bannerEndRow;  // the banner's last text line
  };
  // Ten lines before the run move everything down by ten, from 5 and 4 to 15 and 14. After thirty
  // the 25 rows are full: the banner's last text stands on row 23 until the line end after the
  // figure scrolls it to 22 and the figure to 24.
  for (const Case& c : {Case{0, 5, 4}, Case{10, 15, 14}, Case{30, 24, 22}}) {
    ScratchDir dir;
    dir.Write("demo.prg", kSampleProgram);
    TmuxPane pane(dir.path(), Baslist("demo.prg"), c.linesBefore);
    ASSERT_EQ(pane.WaitForExit(), 0) << c.linesBefore;
    EXPECT_EQ(pane.Row(c.figureRow), "converting file: 100%") << c.linesBefore;
    EXPECT_EQ(pane.Row(c.bannerEndRow), "   converts YOUR old 64er listings to text format")
        << c.linesBefore;
    EXPECT_EQ(pane.Cursor(), std::make_pair(1, c.figureRow + 1)) << c.linesBefore;
    EXPECT_EQ(dir.Read("demo.txt"), kSampleListing);
  }
}

TEST(BaslistInTerminal, TallWindowPlacesTheFigureOnItsRow) {
  ScratchDir dir;
  dir.Write("demo.prg", kSampleProgram);
  // In 300 rows nothing scrolls, so the rows are those of an empty screen moved down by 260: 4
  // becomes 264 and 5 becomes 265. Both are beyond what a single byte can hold.
  TmuxPane pane(dir.path(), Baslist("demo.prg"), 260, 80, 300);
  ASSERT_EQ(pane.WaitForExit(), 0);
  EXPECT_EQ(pane.Row(264), "   converts YOUR old 64er listings to text format");
  EXPECT_EQ(pane.Row(265), "converting file: 100%");
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, 266));
}

TEST(BaslistInTerminal, AnswersToTheQuestion) {
  struct Case {
    std::string key;  // a literal key or a tmux key name
    bool literal;
    bool replaced;
  };
  // F1 stands for a key that sends several bytes: the check for leftover input below fails if only
  // the first of them is read.
  const Case cases[] = {
      {"y", true, true}, {"n", true, false}, {"Y", true, false}, {"F1", false, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("DEMO.PRG", kSampleProgram);
    dir.Write("DEMO.txt", "old listing");
    TmuxPane pane(dir.path(), Baslist("DEMO.PRG"));
    // The key may be sent only once the question is on the screen, because MayReplace discards
    // what was typed before it.
    ASSERT_TRUE(pane.WaitForText("Shall it be overwritten")) << c.key;
    EXPECT_EQ(pane.Row(6), "File `DEMO.txt` exists. Shall it be overwritten (y/n)?");
    c.literal ? pane.Type(c.key) : pane.Press(c.key);
    ASSERT_EQ(pane.WaitForExit(), 0) << c.key;
    EXPECT_EQ(dir.Read("DEMO.txt"), c.replaced ? kSampleListing : "old listing") << c.key;
    if (c.replaced) {
      EXPECT_EQ(pane.Row(6), "converting file: 100%");
    }
    EXPECT_EQ(pane.Row(7), "") << c.key;  // the key is not echoed
    EXPECT_EQ(pane.Cursor(), std::make_pair(1, 7)) << c.key;
    EXPECT_EQ(pane.LeftoverInput(), "") << c.key;  // nor left for the shell
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore()) << c.key;
  }
}

TEST(BaslistInTerminal, CtrlCAtTheQuestionEndsWith255) {
  ScratchDir dir;
  dir.Write("demo.prg", kSampleProgram);
  dir.Write("demo.txt", "old listing");
  TmuxPane pane(dir.path(), Baslist("demo.prg"));
  ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
  // The break reaches RunWithConsole as a BreakKey exception, and the console is released before
  // 255 is returned; comparing the modes below shows that the terminal got its settings back.
  pane.Press("C-c");
  ASSERT_EQ(pane.WaitForExit(), 255);
  // The question is on row 6, so `^C` lands on row 7 and the line end after it leaves the cursor
  // on row 8.
  EXPECT_EQ(pane.Row(7), "^C");
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, 8));
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
  EXPECT_EQ(dir.Read("demo.txt"), "old listing");
}

}  // namespace
