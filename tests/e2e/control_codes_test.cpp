// The option -c of both programs as a user runs them: a listing in the web's
// format (a header comment, right-aligned numbers from line 0, names in
// braces) packs byte for byte into its program, which lists back as plain
// ASCII; without -c, or on a wrong command line, nothing changes.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/control_names.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::Finished;
using testing_support::ReadFile;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;

const std::string kFixtures = FIXTURES_DIR;

// The listing BasList -c writes for tests/fixtures/webdemo.bas.
const std::string kWebDemoListed =
    "0 rem web demo\r\n"
    "10 print \"{clr}{wht}hello{down}{down}{down}\"\r\n"
    "20 for i=1 to 3:print \"{rvon}{CBM-A}{rvof}\";:next \r\n"
    "30 poke 53280,0:x=~*2\r\n"
    "100 data \"{red}:\",1\r\n"
    "110 print \"{rght}{rght}{$7b}\"\r\n";

TEST(ControlCodeNames, WebListingPacksAndListsBack) {
  ScratchDir dir;
  dir.Write("webdemo.txt", ReadFile(kFixtures + "/webdemo.txt"));
  for (const auto& options : {std::vector<std::string>{"-c"}, {"-o", "-c"}, {"-c", "-o"}}) {
    std::vector<std::string> arguments = {BASPACK_PATH};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("webdemo.txt");
    const Finished packed = RunWithoutTerminal({arguments, "yy", dir.path()});
    EXPECT_EQ(packed.status, 0);
    EXPECT_EQ(packed.standardError.find("ERROR"), std::string::npos) << packed.standardError;
    EXPECT_EQ(dir.Read("webdemo.bas"), ReadFile(kFixtures + "/webdemo.bas"));
    EXPECT_EQ(dir.Exists("webdemo.out"), options.size() == 2);
  }
  const Finished listed =
      RunWithoutTerminal({{BASLIST_PATH, "-c", "webdemo.bas"}, "y", dir.path()});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(dir.Read("webdemo.txt"), kWebDemoListed);
}

TEST(ControlCodeNames, WithoutTheOptionEveryNameIsItsBytes) {
  ScratchDir dir;
  dir.Write("names.txt", "10 ?\"{clr}\"\r\n");
  const Finished run = RunWithoutTerminal({{BASPACK_PATH, "names.txt"}, "", dir.path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("names.bas"),
            std::string("\x01\x08\x0E\x08\x0A\x00\x99\"{CLR}\"\x00\x00\x00", 17));
  const Finished listed = RunWithoutTerminal({{BASLIST_PATH, "names.bas"}, "y", dir.path()});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(dir.Read("names.txt"), "10 print \"{clr}\"\r\n");
}

TEST(ControlCodeNames, WrongCommandLinesGiveTheUsage) {
  ScratchDir dir;
  dir.Write("prog.txt", "10 ?\r\n");
  dir.Write("prog.bas", std::string("\x01\x08\x00\x00", 4));
  struct Case {
    std::vector<std::string> arguments;
    std::string usage;
  };
  const Case cases[] = {
      {{BASPACK_PATH, "prog.txt", "-c"}, "Usage:  BASPACK [-o]"},
      {{BASPACK_PATH, "-c", "-c", "prog.txt"}, "Usage:  BASPACK [-o]"},
      {{BASPACK_PATH, "-o", "-c", "-o", "prog.txt"}, "Usage:  BASPACK [-o]"},
      {{BASLIST_PATH, "prog.bas", "-c"}, "Usage:  BasList"},
      {{BASLIST_PATH, "-o", "prog.bas"}, "Usage:  BasList"},
  };
  for (const Case& c : cases) {
    const Finished run = RunWithoutTerminal({c.arguments, "", dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.standardError.find(c.usage), std::string::npos) << c.arguments[1];
  }
  EXPECT_FALSE(dir.Exists("prog.out"));
  EXPECT_EQ(dir.Read("prog.bas"), std::string("\x01\x08\x00\x00", 4));
}

// Each convention's listing, written with its own names, packs completely
// into the program its twin in the web's names packs into. Ahoy!'s brackets
// are read with its codes, in capitals as it printed them.
TEST(ControlCodeNames, EveryConventionPacksAsTheWebsNames) {
  const struct {
    std::string convention;
    std::vector<std::string> options;
  } cases[] = {
      {"tools", {"-c"}},
      {"compute", {"-c"}},
      {"ahoy", {"-c"}},
      {"64er", {"-c"}},
      {"ahoy-brackets", {"-cu", "-k", "ahoy2"}},
  };
  for (const auto& [convention, options] : cases) {
    ScratchDir dir;
    const std::string fixture = kFixtures + "/conventions/" + convention;
    dir.Write("theirs.txt", ReadFile(fixture + ".txt"));
    dir.Write("web.txt", ReadFile(fixture + ".web.txt"));
    for (const char* listing : {"theirs.txt", "web.txt"}) {
      std::vector<std::string> arguments = {BASPACK_PATH};
      if (listing == std::string("theirs.txt")) {
        arguments.insert(arguments.end(), options.begin(), options.end());
      } else {
        arguments.push_back("-c");
      }
      arguments.push_back(listing);
      const Finished run = RunWithoutTerminal({arguments, "", dir.path()});
      EXPECT_EQ(run.status, 0) << convention;
      EXPECT_EQ(run.standardError.find("ERROR"), std::string::npos) << run.standardError;
    }
    EXPECT_GT(dir.Read("web.bas").size(), 4u) << convention;
    EXPECT_EQ(dir.Read("theirs.bas"), dir.Read("web.bas")) << convention;
  }
}

// The manual pages show the table of names the programs use.
TEST(ControlCodeNames, TheManualPagesShowEveryWrittenName) {
  const std::string page = ReadFile(std::string(MAN_DIR) + "/control-names.roff");
  for (const c64::ControlName& entry : c64::kControlNames) {
    if (!entry.Written()) continue;
    char code[4];
    std::snprintf(code, sizeof code, "%02X ", entry.code);
    std::string shown = code;
    for (const char c : entry.name) shown += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  }
}

}  // namespace
