// The warnings of packed lines as a user meets them: the -v report among the
// reasons in listing order (through the report's file too), no change of the
// exit status or of the program, and the real listings of the fixtures
// packed with -v, a crunched one-liner among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/convert.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::Finished;
using testing_support::ReadFile;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;

const std::string kFixtures = FIXTURES_DIR;

Finished RunIn(const ScratchDir& dir, std::vector<std::string> arguments) {
  return RunWithoutTerminal({std::move(arguments), "", dir.path()});
}

// The fixtures are listings as users have them: the warnings they get with -v.
struct FixtureCase {
  std::string file;
  std::vector<std::string> options;
  int status;
  std::string report;
};

TEST(Warnings, TheFixturesPackedWithV) {
  const std::vector<FixtureCase> cases = {
      {"keywords.txt", {}, 1, "keywords.txt:18:1: line number 100 not above the line before\n"},
      {"roundtrip.txt", {}, 0, ""},
      {"capitals.txt", {"-u"}, 0, ""},
      {"capitals.plain.txt", {}, 0, ""},
      {"spaces.txt", {"-c", "-s"}, 0, ""},
      {"webdemo.txt", {"-c"}, 0, ""},
      {"conventions/tools.txt", {"-c"}, 0, ""},
      {"conventions/ahoy-brackets.txt", {"-c", "-u", "-k", "ahoy2"}, 0, ""},
      // Crunched, as one-liners are typed: keywords glued to names (`ifsc>hsthenhs=sc`) give no
      // name that is not the program's own; written in full, two lines are too long to type.
      {"oneliner.txt",
       {},
       0,
       "oneliner.txt:1:81: warning: 88 characters as typed: the machine's editor takes 80; with "
       "keywords abbreviated, 73\n"
       "oneliner.txt:2:81: warning: 82 characters as typed: the machine's editor takes 80; with "
       "keywords abbreviated, 71\n"},
  };
  for (const FixtureCase& c : cases) {
    ScratchDir dir;
    const std::string name = c.file.substr(c.file.find_last_of('/') + 1);
    dir.Write(name, ReadFile(kFixtures + "/" + c.file));
    std::vector<std::string> command = {BASPACK_PATH, "-v"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.push_back(name);
    const Finished run = RunIn(dir, command);
    EXPECT_EQ(run.status, c.status) << c.file;
    EXPECT_EQ(run.standardOutput, c.report) << c.file;
  }
}

TEST(Warnings, AmongTheReasonsInListingOrder) {
  ScratchDir dir;
  dir.Write("order.txt", "10 abc=1:goto 40 <000>\r\n20 PRINT\r\n30 abd=2 <000>\r\n");
  const Finished run = RunIn(dir, {BASPACK_PATH, "-k", "64er", "-v", "order.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standardOutput,
            "order.txt:1: CHECK: line 10: typed 218, printed 000.\n"
            "order.txt:1:15: warning: goto 40: the program has no line 40\n"
            "order.txt:2:4: an upper-case letter outside strings (a listing in capitals is read "
            "with -u): \"P\"\n"
            "order.txt:3: CHECK: line 30: typed 201, printed 000.\n"
            "order.txt:3:4: warning: `abd` is the same variable as `abc` (line 10): the machine "
            "reads only `ab`\n");
  EXPECT_EQ(run.standardError.find("warning"), std::string::npos) << run.standardError;
}

TEST(Warnings, NoChangeOfTheStatusOrOfTheProgram) {
  ScratchDir dir;
  const std::string listing =
      "10 goto 100\r\n20 abc=1:abd=2\r\n30 print \"" + std::string(80, 'x') + "\"\r\n";
  dir.Write("warn.txt", listing);
  for (const char* option : {"-v", "-f"}) {
    const Finished run = RunIn(dir, {BASPACK_PATH, option, "warn.txt"});
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(dir.Read("warn.bas"), c64::Pack(listing).program) << option;
  }
  const Finished run = RunIn(dir, {BASPACK_PATH, "-f", "warn.txt"});
  EXPECT_NE(run.standardError.find("\r\nNOTE: 3 warnings for `warn.txt`: -v lists them.\r\n"),
            std::string::npos)
      << run.standardError;
}

// More reasons than the report holds in memory: it goes on in its file, and
// each line's warning still follows the reasons of the line before it.
TEST(Warnings, InOrderInALongReport) {
  ScratchDir dir;
  std::string listing;
  constexpr int kPairs = 2000;
  for (int pair = 0; pair < kPairs; ++pair) {
    listing += std::to_string(10 + 2 * pair) + " PRINT \"" + std::string(40, 'x') + "\"\r\n";
    listing += std::to_string(11 + 2 * pair) + " goto 9\r\n";
  }
  dir.Write("long.txt", listing);
  const Finished run = RunIn(dir, {BASPACK_PATH, "-v", "long.txt"});
  EXPECT_EQ(run.status, 1);
  ASSERT_GT(run.standardOutput.size(), size_t{64 * 1024});
  size_t at = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    const size_t digits = std::to_string(10 + 2 * pair).size();
    const std::string reason =
        "long.txt:" + std::to_string(2 * pair + 1) + ":" + std::to_string(digits + 2) + ": ";
    const std::string warning = "long.txt:" + std::to_string(2 * pair + 2) + ":" +
                                std::to_string(digits + 7) +
                                ": warning: goto 9: the program has no line 9\n";
    ASSERT_EQ(run.standardOutput.compare(at, reason.size(), reason), 0) << pair;
    at = run.standardOutput.find('\n', at) + 1;
    ASSERT_EQ(run.standardOutput.compare(at, warning.size(), warning), 0) << pair;
    at += warning.size();
  }
  EXPECT_EQ(at, run.standardOutput.size());
}

}  // namespace
