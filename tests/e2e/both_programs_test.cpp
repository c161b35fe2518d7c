// The cases BASPACK and BasList share through their one run frame (the
// usage, the missing input, the overwrite questions, the refusal of an output
// over its input, the full disk, the figure's row and the break key), each
// run for both programs with that program's names and texts. A case's table
// holds a row for each program; the tests are named by case and program.
// Beside them, a program carried through both and back (RoundTrip).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_texts.h"
#include "tests/support/random_programs.h"
#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::ExpectStop;
using testing_support::Finished;
using testing_support::kSampleConverted;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;

enum class Which { kBaspack, kBaslist };

struct Program {
  const char* name;  // in the tests' names
  const char* path;
  const std::string& banner;
  const std::string& usage;
};

const Program& ProgramOf(Which which) {
  static const Program baspack{"Baspack", BASPACK_PATH, testing_support::kBaspackBanner,
                               testing_support::kBaspackUsage};
  static const Program baslist{"Baslist", BASLIST_PATH, testing_support::kBaslistBanner,
                               testing_support::kBaslistUsage};
  return which == Which::kBaspack ? baspack : baslist;
}

// The row of a case's table for the program under test.
template <typename Row, std::size_t N>
const Row& RowFor(const Row (&rows)[N], Which which) {
  for (const Row& row : rows) {
    if (row.program == which) return row;
  }
  throw std::logic_error("the case has no row for this program");
}

struct File {
  std::string name;
  std::string content;
};

// A file the run may replace: what it held before, and what the run writes.
struct Output {
  std::string name;
  std::string old;
  std::string made;
};

std::string Question(const std::string& name) {
  return "File `" + name + "` exists. Shall it be overwritten (y/n)?";
}

std::string MissingMessage(const std::string& name) {
  return "ERROR: File `" + name + "` not in current directory!";
}

// Names each case's test by its program in ctest's list.
void PrintTo(Which which, std::ostream* out) {
  *out << ProgramOf(which).name;
}

class BothProgramsWithoutTerminal : public testing::TestWithParam<Which> {
 protected:
  const Program& program() const { return ProgramOf(GetParam()); }

  Finished Run(const ScratchDir& dir, std::vector<std::string> arguments,
               const std::string& keys = "") const {
    arguments.insert(arguments.begin(), program().path);
    return RunWithoutTerminal({arguments, keys, dir.path()});
  }
};

INSTANTIATE_TEST_SUITE_P(, BothProgramsWithoutTerminal,
                         testing::Values(Which::kBaspack, Which::kBaslist));

struct UsageCase {
  Which program;
  // Each command line, and the line after the usage text that names its fault.
  std::vector<std::pair<std::vector<std::string>, std::string>> commandLines;
  File input;           // none without a name
  std::string notMade;  // the input's output, which no such run makes
};

const UsageCase kUsageCases[] = {
    {Which::kBaspack,
     {{{}, "No file name: the last argument names the file."},
      {{"-o"}, "No file name: the last argument names the file."},
      {{"a", "b", "c"}, "Options go before the file name: `b` follows `a`."},
      {{"-O", "prog.txt"}, "Unknown option `-O`: baspack --help lists the options."},
      {{"prog.txt", "-o"}, "Options go before the file name: `-o` follows `prog.txt`."},
      {{"-o", "-o", "x"}, "Option `-o` is given twice."}},
     {"prog.txt", kSampleListing},
     "prog.bas"},
    {Which::kBaslist,
     {{{}, "No file name: the last argument names the file."},
      {{"a.bas", "b.bas"}, "Options go before the file name: `b.bas` follows `a.bas`."}},
     {},
     ""},
};

TEST_P(BothProgramsWithoutTerminal, WrongCommandLinesGiveTheUsage) {
  const UsageCase& c = RowFor(kUsageCases, GetParam());
  ScratchDir dir;
  if (!c.input.name.empty()) dir.Write(c.input.name, c.input.content);
  for (const auto& [arguments, fault] : c.commandLines) {
    const Finished run = Run(dir, arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.standardError, program().banner + program().usage + fault + "\r\n");
    EXPECT_EQ(run.standardOutput, "");
  }
  if (!c.notMade.empty()) {
    EXPECT_FALSE(dir.Exists(c.notMade));
  }
}

struct MissingCase {
  Which program;
  std::string folder;  // a folder is no input either
  std::vector<std::string> names;
  std::vector<std::string> notMade;
};

const MissingCase kMissingCases[] = {
    {Which::kBaspack,
     "folder.txt",
     {"missing.txt", "games/demo.txt", "folder.txt", "-O"},
     {"missing.bas", "demo.bas"}},
    {Which::kBaslist, "folder.bas", {"games/demo.prg", "missing.bas", "folder.bas"}, {"demo.txt"}},
};

TEST_P(BothProgramsWithoutTerminal, MissingInputIsReportedAsTyped) {
  const MissingCase& c = RowFor(kMissingCases, GetParam());
  ScratchDir dir;
  ::mkdir(dir.File(c.folder).c_str(), 0777);
  for (const std::string& name : c.names) {
    const Finished run = Run(dir, {name});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.standardError, program().banner + "\a" + MissingMessage(name) + "\r\n");
  }
  for (const std::string& name : c.notMade) EXPECT_FALSE(dir.Exists(name)) << name;
}

struct Answers {
  std::string keys;
  std::vector<bool> replaced;  // for each output, in the order asked
};

struct QuestionCase {
  Which program;
  std::vector<std::string> arguments;
  File input;
  std::vector<Output> outputs;  // in the order asked
  std::vector<Answers> answers;
};

const QuestionCase kQuestionCases[] = {
    {Which::kBaspack,
     {"-o", "prog.txt"},
     {"prog.txt", kSampleListing},
     {{"prog.out", "old listing", kSampleConverted}, {"prog.bas", "old program", kSampleProgram}},
     {
         {"yy", {true, true}},
         {"ny", {false, true}},
         {"yn", {false, false}},
         {"yY", {false, false}},
         {"Yy", {false, true}},
         {"", {false, false}},
         {"y", {false, false}},  // the end of the input reads as 0
     }},
    {Which::kBaslist,
     {"DEMO.PRG"},
     {"DEMO.PRG", kSampleProgram},
     {{"DEMO.txt", "old listing", kSampleListing}},
     {
         {"y", {true}},
         {"n", {false}},
         {"Y", {false}},
         {"\r", {false}},
         {"", {false}},
         {"\x1bOP", {false}},
     }},
};

TEST_P(BothProgramsWithoutTerminal, QuestionsTakeOnlyLowerCaseY) {
  const QuestionCase& c = RowFor(kQuestionCases, GetParam());
  std::string asked = program().banner;
  for (const Output& output : c.outputs) asked += Question(output.name) + "\r\n";
  for (const Answers& a : c.answers) {
    ScratchDir dir;
    dir.Write(c.input.name, c.input.content);
    for (const Output& output : c.outputs) dir.Write(output.name, output.old);
    const Finished run = Run(dir, c.arguments, a.keys);
    // Every output written: 0; some: 1; none: 2.
    const auto written = std::count(a.replaced.begin(), a.replaced.end(), true);
    const int status = written == 0 ? 2 : written < std::ssize(a.replaced) ? 1 : 0;
    EXPECT_EQ(run.status, status) << a.keys;
    EXPECT_EQ(run.standardError.rfind(asked, 0), 0u) << a.keys;
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      const Output& output = c.outputs[i];
      EXPECT_EQ(dir.Read(output.name), a.replaced[i] ? output.made : output.old)
          << a.keys << " " << output.name;
    }
  }
}

struct Link {
  std::string target;
  std::string name;
};

struct RefusedCase {
  std::vector<std::string> arguments;
  std::string refused;
};

struct OverInputCase {
  Which program;
  std::vector<std::string> folders;
  std::vector<File> files;  // none of them is changed
  std::vector<Link> hardLinks;
  std::vector<Link> symbolicLinks;
  std::string keys;  // yes to every question
  std::vector<RefusedCase> runs;
};

const OverInputCase kOverInputCases[] = {
    {Which::kBaspack,
     {"sub", "other"},
     {{"prog.bas", kSampleListing},
      {"prog.out", kSampleListing},
      {"other/x.txt", kSampleListing},
      {"hard.txt", kSampleListing}},
     {{"hard.txt", "hard.out"}},
     {{"other/x.txt", "x.bas"}},
     "yy",
     {
         {{"prog.bas"}, "prog.bas"},
         {{"./prog.bas"}, "prog.bas"},
         {{"sub/../prog.bas"}, "prog.bas"},
         {{"-o", "prog.out"}, "prog.out"},
         {{"-o", "hard.txt"}, "hard.out"},  // a hard link to the input
         {{"-o", "other/x.txt"}, "x.bas"},  // a symbolic link to the input
     }},
    {Which::kBaslist,
     {"sub"},
     {{"demo.txt", kSampleProgram}},
     {},
     {},
     "y",
     {
         {{"demo.txt"}, "demo.txt"},
         {{"./demo.txt"}, "demo.txt"},
         {{"sub/../demo.txt"}, "demo.txt"},
     }},
};

TEST_P(BothProgramsWithoutTerminal, OutputOverInputIsRefused) {
  const OverInputCase& c = RowFor(kOverInputCases, GetParam());
  for (const RefusedCase& refusal : c.runs) {
    ScratchDir dir;
    for (const std::string& folder : c.folders) ::mkdir(dir.File(folder).c_str(), 0777);
    for (const File& file : c.files) dir.Write(file.name, file.content);
    for (const Link& link : c.hardLinks) {
      ASSERT_EQ(::link(dir.File(link.target).c_str(), dir.File(link.name).c_str()), 0);
    }
    for (const Link& link : c.symbolicLinks) {
      ASSERT_EQ(::symlink(link.target.c_str(), dir.File(link.name).c_str()), 0);
    }
    const Finished run = Run(dir, refusal.arguments, c.keys);
    EXPECT_EQ(run.status, 2) << refusal.refused;
    EXPECT_EQ(run.standardError, program().banner + "\aERROR: File `" + refusal.refused +
                                     "` is the input file itself!\r\n");
    for (const File& file : c.files) {
      EXPECT_EQ(dir.Read(file.name), file.content) << refusal.refused << " " << file.name;
    }
  }
}

struct FullDiskCase {
  Which program;
  std::vector<std::string> arguments;
  File input;
  std::string full;     // the output that goes to /dev/full
  std::string notMade;  // a run that stopped leaves no new output
};

const FullDiskCase kFullDiskCases[] = {
    {Which::kBaspack, {"-o", "prog.txt"}, {"prog.txt", kSampleListing}, "prog.bas", "prog.out"},
    {Which::kBaslist, {"demo.prg"}, {"demo.prg", kSampleProgram}, "demo.txt", ""},
};

TEST_P(BothProgramsWithoutTerminal, AFullDiskStopsWith101) {
  const FullDiskCase& c = RowFor(kFullDiskCases, GetParam());
  ScratchDir dir;
  dir.Write(c.input.name, c.input.content);
  ASSERT_EQ(::symlink("/dev/full", dir.File(c.full).c_str()), 0);
  ExpectStop(Run(dir, c.arguments, "y"), 101);
  if (!c.notMade.empty()) {
    EXPECT_FALSE(dir.Exists(c.notMade));
  }
}

// A program packed by baspack, listed and packed again is the same program,
// for programs without the known one-way cases.
TEST(RoundTrip, PackListPackGivesTheSameProgram) {
  ScratchDir dir;
  ScratchDir again;
  testing_support::WriteFile(dir.File("round.txt"),
                             testing_support::ReadFile(FIXTURES_DIR "/roundtrip.txt"));
  ASSERT_EQ(RunWithoutTerminal({{BASPACK_PATH, "round.txt"}, "", dir.path()}).status, 0);
  ASSERT_EQ(RunWithoutTerminal({{BASLIST_PATH, dir.File("round.bas")}, "", again.path()}).status,
            0);
  ASSERT_EQ(RunWithoutTerminal({{BASPACK_PATH, "round.txt"}, "", again.path()}).status, 0);
  EXPECT_EQ(again.Read("round.bas"), dir.Read("round.bas"));
  EXPECT_GT(dir.Read("round.bas").size(), 300u);
}

// Without options: a program listed and packed again keeps every remark and
// DATA item byte for byte, and from then on the two programs change nothing:
// the second round's listing packs into the program it was listed from.
TEST(RoundTrip, WithoutOptionsOneRoundReachesAFixedPoint) {
  std::mt19937 random(1984);
  const std::string program = testing_support::RandomPlainProgram(random, 400);
  // Each step in a folder of its own: no output is there before it.
  ScratchDir steps[4];
  steps[0].Write("prog.bas", program);
  RunWithoutTerminal({{BASLIST_PATH, "prog.bas"}, "", steps[0].path()});
  // Step `at` runs `which` on the output of the step before.
  const auto step = [&](int at, const char* which, const char* input) {
    steps[at].Write(input, steps[at - 1].Read(input));
    const Finished finished = RunWithoutTerminal({{which, input}, "", steps[at].path()});
    EXPECT_EQ(finished.standardError.find("ERROR"), std::string::npos) << finished.standardError;
  };
  step(1, BASPACK_PATH, "prog.txt");
  step(2, BASLIST_PATH, "prog.bas");
  step(3, BASPACK_PATH, "prog.txt");
  const std::string packed = steps[1].Read("prog.bas");
  ASSERT_GT(packed.size(), 2000u);
  EXPECT_EQ(testing_support::RemarksAndData(packed), testing_support::RemarksAndData(program));
  EXPECT_EQ(steps[3].Read("prog.bas"), packed);
}

// In a private tmux server's pane, 80 x 25 unless told.
class BothProgramsInTerminal : public testing::TestWithParam<Which> {
 protected:
  const Program& program() const { return ProgramOf(GetParam()); }

  std::string Command(const std::string& arguments) const {
    return ShellQuoted(program().path) + " " + arguments;
  }
};

INSTANTIATE_TEST_SUITE_P(, BothProgramsInTerminal,
                         testing::Values(Which::kBaspack, Which::kBaslist));

// The text without a terminal, row by row: the screen shows the same.
std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    rows.push_back(text.substr(start, end - start));
  }
  rows.push_back(text.substr(start));
  return rows;
}

TEST_P(BothProgramsInTerminal, BannerAndUsageFromTheTopOfTheScreen) {
  ScratchDir dir;
  TmuxPane pane(dir.path(), Command(""));
  ASSERT_EQ(pane.WaitForExit(), 2);
  const std::vector<std::string> expected = Rows(
      program().banner + program().usage + "No file name: the last argument names the file.\r\n");
  std::vector<std::string> screen = pane.Screen();
  ASSERT_GE(screen.size(), expected.size());
  screen.resize(expected.size());
  EXPECT_EQ(screen, expected);
  // Nothing written after the text: the cursor stands on its last, empty row.
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, static_cast<int>(expected.size())));
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
}

struct TerminalMissingCase {
  Which program;
  std::string name;
  int linesBefore;
  int messageRow;
};

const TerminalMissingCase kTerminalMissingCases[] = {
    {Which::kBaspack, "missing.txt", 3, 9},
    {Which::kBaslist, "games/demo.prg", 0, 6},
};

TEST_P(BothProgramsInTerminal, MissingInput) {
  const TerminalMissingCase& c = RowFor(kTerminalMissingCases, GetParam());
  ScratchDir dir;
  TmuxPane pane(dir.path(), Command(c.name), c.linesBefore);
  ASSERT_EQ(pane.WaitForExit(), 2);
  EXPECT_EQ(pane.Row(c.messageRow), MissingMessage(c.name));
  EXPECT_EQ(pane.Cursor().second, c.messageRow + 1);  // the shell's next line
}

// Where the figure stands after a run that started `linesBefore` rows down
// the window: the rows that must show a text, and the cursor's row at the end.
struct Placement {
  int linesBefore;
  std::vector<std::pair<int, std::string>> rows;
  int cursorRow;
};

struct PlacementCase {
  Which program;
  File input;
  File output;
  int windowRows;
  std::vector<Placement> placements;
  int status = 0;
};

void ExpectPlacements(const PlacementCase& c, const std::string& command) {
  for (const Placement& p : c.placements) {
    ScratchDir dir;
    dir.Write(c.input.name, c.input.content);
    TmuxPane pane(dir.path(), command, p.linesBefore, 80, c.windowRows);
    ASSERT_EQ(pane.WaitForExit(), c.status) << p.linesBefore;
    for (const auto& [row, text] : p.rows) EXPECT_EQ(pane.Row(row), text) << p.linesBefore;
    EXPECT_EQ(pane.Cursor(), std::make_pair(1, p.cursorRow)) << p.linesBefore;
    EXPECT_EQ(dir.Read(c.output.name), c.output.content) << p.linesBefore;
  }
}

const std::string kFigure = "converting file: 100%";
const std::string kBaslistBannerEnd = "   converts YOUR old 64er listings to text format";

// The summary's NOTE on the lines left out, over two rows.
const std::string kLeftOutNote =
    "NOTE: 2 lines of `prog.txt` were left out, the first is line 3 of the file: -v names "
    "each with its reason.";

std::string InvalidLine(int number) {
  return "ERROR: invalid line or line number out of range #" + std::to_string(number);
}

// Where the figure lands depends on where the program started. BASPACK's
// stands two rows above the cursor, or on the cursor's own row after the
// screen scrolled at the bottom, and its invalid-line messages are written
// over each other on the next row; the summary's NOTE follows the last. BasList's
// stands one row above the cursor: on the banner's closing empty line, or, at
// the bottom, on the row the line end scrolled up.
const PlacementCase kProgressRowCases[] = {
    {Which::kBaspack,
     {"prog.txt", kSampleListing + "5 x\r\n3 y\r\n"},
     {"prog.bas", kSampleProgram},
     25,
     {
         // near the top: over "   BASIC V2"
         {0,
          {{4, kFigure},
           {5, InvalidLine(2)},
           {6, kLeftOutNote.substr(0, 80)},
           {7, kLeftOutNote.substr(80)}},
          8},
         // in the middle
         {10,
          {{14, kFigure},
           {15, InvalidLine(2)},
           {16, kLeftOutNote.substr(0, 80)},
           {17, kLeftOutNote.substr(80)}},
          18},
         // on the last row: the screen scrolled
         {30,
          {{21, kFigure},
           {22, InvalidLine(2)},
           {23, kLeftOutNote.substr(0, 80)},
           {24, kLeftOutNote.substr(80)}},
          25},
     },
     1},
    {Which::kBaslist,
     {"demo.prg", kSampleProgram},
     {"demo.txt", kSampleListing},
     25,
     {
         {0, {{5, kFigure}, {4, kBaslistBannerEnd}}, 6},
         {10, {{15, kFigure}, {14, kBaslistBannerEnd}}, 16},
         {30, {{24, kFigure}, {22, kBaslistBannerEnd}}, 25},
     }},
};

TEST_P(BothProgramsInTerminal, ProgressRowFollowsTheCursor) {
  const PlacementCase& c = RowFor(kProgressRowCases, GetParam());
  ExpectPlacements(c, Command(c.input.name));
}

// Rows are not cut to a byte: in a window of 300 rows the figure stands
// where it would anywhere else.
const PlacementCase kTallWindowCases[] = {
    {Which::kBaspack,
     {"prog.txt", kSampleListing + "5 x\r\n"},
     {"prog.bas", kSampleProgram},
     300,
     {{260,
       {{262, "BASPACK V1.0"},
        {264, kFigure},
        {265, InvalidLine(1)},
        {266, "NOTE: 1 line of `prog.txt` was left out, the first is line 3 of the file: -v nam"},
        {267, "es each with its reason."}},
       268}},
     1},
    {Which::kBaslist,
     {"demo.prg", kSampleProgram},
     {"demo.txt", kSampleListing},
     300,
     {{260, {{264, kBaslistBannerEnd}, {265, kFigure}}, 266}}},
};

TEST_P(BothProgramsInTerminal, TallWindowPlacesTheFigureOnItsRow) {
  const PlacementCase& c = RowFor(kTallWindowCases, GetParam());
  ExpectPlacements(c, Command(c.input.name));
}

struct Key {
  std::string name;
  bool literal = true;  // typed as it stands, or else a tmux key name
};

struct TerminalAnswers {
  std::vector<Key> keys;       // one for each question
  std::vector<bool> replaced;  // for each output, in the order asked
};

struct TerminalQuestionCase {
  Which program;
  std::string arguments;
  File input;
  std::vector<Output> outputs;  // in the order asked
  std::vector<TerminalAnswers> answers;
};

const TerminalQuestionCase kTerminalQuestionCases[] = {
    {Which::kBaspack,
     "-o prog.txt",
     {"prog.txt", kSampleListing},
     {{"prog.out", "old listing", kSampleConverted}, {"prog.bas", "old program", kSampleProgram}},
     {
         {{{"y"}, {"y"}}, {true, true}},
         {{{"n"}, {"y"}}, {false, true}},
         {{{"y"}, {"Y"}}, {false, false}},
     }},
    {Which::kBaslist,
     "DEMO.PRG",
     {"DEMO.PRG", kSampleProgram},
     {{"DEMO.txt", "old listing", kSampleListing}},
     {
         {{{"y"}}, {true}},
         {{{"n"}}, {false}},
         {{{"Y"}}, {false}},
         {{{"F1", false}}, {false}},
     }},
};

// The questions stand on rows of their own from row 6. Once the last is
// answered yes the run converts, and the figure is written over the first
// question and clears the rest of its row; the later questions stay, and the
// cursor ends below the last. The keys are neither echoed nor left for the
// shell.
TEST_P(BothProgramsInTerminal, AnswersToTheQuestions) {
  const TerminalQuestionCase& c = RowFor(kTerminalQuestionCases, GetParam());
  const auto rowOf = [](std::size_t question) { return 6 + static_cast<int>(question); };
  for (const TerminalAnswers& a : c.answers) {
    std::string keys;
    for (const Key& key : a.keys) keys += key.name + " ";
    SCOPED_TRACE(keys);
    ScratchDir dir;
    dir.Write(c.input.name, c.input.content);
    for (const Output& output : c.outputs) dir.Write(output.name, output.old);
    TmuxPane pane(dir.path(), Command(c.arguments));
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      ASSERT_TRUE(pane.WaitForText(Question(c.outputs[i].name)));
      EXPECT_EQ(pane.Row(rowOf(i)), Question(c.outputs[i].name));
      a.keys[i].literal ? pane.Type(a.keys[i].name) : pane.Press(a.keys[i].name);
    }
    const auto written = std::count(a.replaced.begin(), a.replaced.end(), true);
    const int status = written == 0 ? 2 : written < std::ssize(a.replaced) ? 1 : 0;
    ASSERT_EQ(pane.WaitForExit(), status);
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      const Output& output = c.outputs[i];
      EXPECT_EQ(dir.Read(output.name), a.replaced[i] ? output.made : output.old) << output.name;
    }
    const bool converted = a.replaced.back();
    EXPECT_EQ(pane.Row(rowOf(0)), converted ? kFigure : Question(c.outputs[0].name));
    for (std::size_t i = 1; i < c.outputs.size(); ++i) {
      EXPECT_EQ(pane.Row(rowOf(i)), Question(c.outputs[i].name));
    }
    EXPECT_EQ(pane.Row(rowOf(c.outputs.size())), "");
    EXPECT_EQ(pane.Cursor(), std::make_pair(1, rowOf(c.outputs.size())));
    EXPECT_EQ(pane.LeftoverInput(), "");
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
  }
}

struct BreakCase {
  Which program;
  File input;
  File output;  // kept as it was
  int linesBefore;
  int breakRow;  // where the terminal shows ^C
};

const BreakCase kBreakCases[] = {
    {Which::kBaspack, {"prog.txt", kSampleListing}, {"prog.bas", "old program"}, 5, 12},
    {Which::kBaslist, {"demo.prg", kSampleProgram}, {"demo.txt", "old listing"}, 0, 7},
};

TEST_P(BothProgramsInTerminal, CtrlCAtAQuestionEndsWith255) {
  const BreakCase& c = RowFor(kBreakCases, GetParam());
  ScratchDir dir;
  dir.Write(c.input.name, c.input.content);
  dir.Write(c.output.name, c.output.content);
  TmuxPane pane(dir.path(), Command(c.input.name), c.linesBefore);
  ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
  pane.Press("C-c");
  ASSERT_EQ(pane.WaitForExit(), 255);
  EXPECT_EQ(pane.Row(c.breakRow), "^C");
  EXPECT_EQ(pane.Cursor(), std::make_pair(1, c.breakRow + 1));
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
  EXPECT_EQ(dir.Read(c.output.name), c.output.content);
}

}  // namespace
