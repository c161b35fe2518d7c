// What a run tells its user, run as a user runs the programs without a
// terminal: each row of the shared table (tests/support/run_report_cases.h)
// with its exit status, the console's lines and the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/run_report_cases.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::Finished;
using testing_support::RunReportCase;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;

class RunReport : public testing::TestWithParam<RunReportCase> {};

TEST_P(RunReport, StatusConsoleAndFiles) {
  const RunReportCase& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
  std::vector<std::string> command = c.arguments;
  command.insert(command.begin(), c.baslist ? BASLIST_PATH : BASPACK_PATH);
  const Finished run = RunWithoutTerminal({command, c.keys, dir.path()});
  EXPECT_EQ(run.status, c.status) << run.standardError;
  // Each line whole: after a line end, and ended by one.
  const std::string console = "\r\n" + run.standardError;
  for (const std::string& line : c.shows) {
    EXPECT_NE(console.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\nin\n"
                                                                       << run.standardError;
  }
  for (const std::string& text : c.absent) {
    EXPECT_EQ(run.standardError.find(text), std::string::npos) << text << " in\n"
                                                               << run.standardError;
  }
  for (const auto& [name, bytes] : c.after) {
    if (bytes.empty()) {
      EXPECT_FALSE(dir.Exists(name)) << name;
    } else {
      EXPECT_EQ(dir.Read(name), bytes) << name;
    }
  }
  EXPECT_EQ(run.standardOutput.find("Runtime error"), std::string::npos);
}

// A listing printed with one version's codes, checked with another's: the
// summary names the version that agrees.
TEST(RunReportCodes, AnotherVersionThatAgreesIsNamed) {
  ScratchDir dir;
  dir.Write("game.txt", testing_support::ReadFile(EXAMPLES_DIR "/example.txt"));
  ASSERT_EQ(RunWithoutTerminal({{BASPACK_PATH, "game.txt"}, "", dir.path()}).status, 0);
  ASSERT_EQ(RunWithoutTerminal({{BASLIST_PATH, "-k", "64er3", "game.bas"}, "y", dir.path()}).status,
            0);
  const Finished checked =
      RunWithoutTerminal({{BASPACK_PATH, "-k", "64er", "game.txt"}, "y", dir.path()});
  EXPECT_EQ(checked.status, 1);
  const std::string lines = dir.Read("game.txt");
  const auto count = std::to_string(std::count(lines.begin(), lines.end(), '\n'));
  EXPECT_NE(checked.standardError.find("NOTE: with -k 64er3, " + count + " of " + count +
                                       " printed codes agree: the listing was printed for that "
                                       "version.\r\n"),
            std::string::npos)
      << checked.standardError;
}

INSTANTIATE_TEST_SUITE_P(, RunReport, testing::ValuesIn(testing_support::RunReportCases()),
                         [](const testing::TestParamInfo<RunReportCase>& row) {
                           return row.param.name;
                         });

}  // namespace
