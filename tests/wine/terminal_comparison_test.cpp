// The programs in a real terminal: the same scene played in a tmux pane with
// the Linux build and with the Windows build under wine (which gives the
// program a console on the pane's terminal) must end with the same screen,
// cursor, exit status and files. Each scene starts on a cleared screen: wine's
// console takes the cursor to be at the top-left corner when it starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"
#include "tests/wine/windows_programs.h"

namespace {

using testing_support::ReadFile;
using testing_support::ScratchDir;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;

struct Step {
  enum class Kind { WaitForText, Type, Press };
  Kind kind;
  std::string text;
  double seconds = 15;  // how long WaitForText waits
};

struct Scene {
  std::string name;
  bool baspack;
  std::string arguments;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<Step> steps;
  // Shell text before the program, such as the start of a pipeline.
  std::string before = "";
};

void PrintTo(const Scene& scene, std::ostream* out) {
  *out << scene.name;
}

struct Outcome {
  std::vector<std::string> screen;
  std::pair<int, int> cursor;
  std::optional<int> status;
  bool modeGivenBack = false;
  std::map<std::string, std::string> files;
};

std::map<std::string, std::string> FilesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') continue;
    files[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
  }
  return files;
}

Outcome Play(const Scene& scene, const std::string& command) {
  ScratchDir dir;
  for (const auto& [name, bytes] : scene.files) {
    if (name.back() == '/') {
      std::filesystem::create_directory(dir.File(name));
    } else {
      dir.Write(name, bytes);
    }
  }
  TmuxPane pane(dir.path(), command);
  for (const Step& step : scene.steps) {
    switch (step.kind) {
      case Step::Kind::WaitForText:
        EXPECT_TRUE(pane.WaitForText(step.text, step.seconds)) << step.text;
        break;
      case Step::Kind::Type:
        pane.Type(step.text);
        break;
      case Step::Kind::Press:
        pane.Press(step.text);
        break;
    }
  }
  Outcome outcome;
  outcome.status = pane.WaitForExit(20);
  outcome.screen = pane.Screen();
  outcome.cursor = pane.Cursor();
  outcome.modeGivenBack = pane.ModeAfter() == pane.ModeBefore();
  outcome.files = FilesIn(dir.path());
  return outcome;
}

const std::string kExample = ReadFile(std::string(SOURCE_DIR) + "/examples/example.txt");
const std::string kQuestion = "Shall it be overwritten (y/n)?";

// 30 lines that are not numbered, then one that is.
std::string ManyInvalidLines() {
  std::string listing;
  for (int i = 0; i < 30; ++i) listing += "x\r\n";
  return listing + "10 print\r\n";
}

std::vector<Scene> Scenes() {
  const std::vector<std::pair<std::string, std::string>> example = {{"example.txt", kExample}};
  const std::vector<std::pair<std::string, std::string>> packedBefore = {
      {"example.txt", kExample}, {"example.bas", "old program"}, {"example.out", "old listing"}};
  const Step question{Step::Kind::WaitForText, kQuestion};
  return {
      {"FirstRunConverts", true, "-o example.txt", example, {}},
      {"SecondRunAsksTwice",
       true,
       "-o example.txt",
       packedBefore,
       {question,
        {Step::Kind::Type, "y"},
        {Step::Kind::WaitForText, "example.bas` exists"},
        {Step::Kind::Type, "y"}}},
      {"InvalidLines",
       true,
       "bad.txt",
       {{"bad.txt", "10 a=1\r\n5 b=2\r\n64000 c=3\r\n20 print\r\n"}},
       {}},
      {"CtrlCAtAQuestion",
       true,
       "-o example.txt",
       packedBefore,
       {question, {Step::Kind::Press, "C-c"}}},
      {"FunctionKeyAtTheQuestion",
       true,
       "-o example.txt",
       packedBefore,
       {question, {Step::Kind::Press, "F1"}}},
      // Keys from a pipe whose writer sends a line end only after seconds
      // (and outlives Ctrl-C): Ctrl-C ends the wait for a key at once. Wine
      // leaves such a terminal echoing, so the scene keeps the terminal from
      // echoing the ^C itself.
      {"CtrlCWhileKeysComeFromAPipe",
       true,
       "-o example.txt",
       packedBefore,
       {question, {Step::Kind::Press, "C-c"}, {Step::Kind::WaitForText, "^C", 2}},
       "stty -echoctl; (trap '' INT; sleep 4; echo) | "},
      // Messages that fill the screen scroll it; a name longer than a row wraps.
      {"InvalidLinesScrollTheScreen", true, "many.txt", {{"many.txt", ManyInvalidLines()}}, {}},
      {"LongNameWrapsAtTheLastColumn", true, std::string(90, 'n') + ".txt", {}, {}},
      // The stop's message and the help text go to standard output, here the
      // terminal as well.
      {"StopMessageBelowTheRun",
       true,
       "prog.txt",
       {{"prog.txt", testing_support::kSampleListing}, {"prog.bas/", ""}},
       {}},
      {"HelpText", false, "--help", {}, {}},
      {"BaslistAsksAndLists",
       false,
       "demo.prg",
       {{"demo.prg", testing_support::kSampleProgram}, {"demo.txt", "old listing"}},
       {question, {Step::Kind::Type, "y"}}},
  };
}

class SameScreens : public testing::TestWithParam<Scene> {
 protected:
  // Not in SetUpTestSuite: GoogleTest skips the tests of a suite whose set-up
  // failed, and ctest would count those as skipped, not failed.
  void SetUp() override { testing_support::StartWine(); }
};

TEST_P(SameScreens, OnBothBuilds) {
  const Scene& scene = GetParam();
  const std::string linuxProgram = scene.baspack ? BASPACK_PATH : BASLIST_PATH;
  const Outcome onLinux =
      Play(scene, scene.before + ShellQuoted(linuxProgram) + " " + scene.arguments);
  const Outcome onWindows = Play(
      scene, scene.before + testing_support::UnderWineInShell(
                                scene.baspack ? "baspack.exe" : "baslist.exe", scene.arguments));
  ASSERT_TRUE(onLinux.status.has_value());
  EXPECT_EQ(onWindows.status, onLinux.status);
  EXPECT_EQ(onWindows.screen, onLinux.screen);
  EXPECT_EQ(onWindows.cursor, onLinux.cursor);
  if (scene.before.empty()) {  // shell text before the program may change the mode itself
    EXPECT_TRUE(onLinux.modeGivenBack);
    EXPECT_TRUE(onWindows.modeGivenBack);
  }
  EXPECT_EQ(onWindows.files, onLinux.files);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SameScreens, testing::ValuesIn(Scenes()),
                         [](const testing::TestParamInfo<Scene>& param) {
                           return param.param.name;
                         });

}  // namespace
