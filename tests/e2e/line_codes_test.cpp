// The option -k ALG as a user runs it: a listing typed from a magazine with
// its printed codes packs as typed and the lines that differ are named;
// BasList writes the codes and BASPACK finds every one of them right.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::Finished;
using testing_support::ReadFile;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;

const std::string kFixtures = FIXTURES_DIR;

std::vector<std::string> CheckLines(const std::string& console) {
  std::vector<std::string> lines;
  std::istringstream text(console);
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("CHECK:", 0) == 0) lines.push_back(line);
  }
  return lines;
}

Finished RunIn(const ScratchDir& dir, const char* program, std::vector<std::string> arguments,
               const std::string& keys = "") {
  arguments.insert(arguments.begin(), program);
  return RunWithoutTerminal({arguments, keys, dir.path()});
}

TEST(LineCodes, TypedListingPacksAsTypedAndNamesTheLinesThatDiffer) {
  struct Case {
    std::vector<std::string> arguments;
    std::string listingName;
    std::string listing;
    std::string tableName;  // beside the listing, when given
    std::string table;
    std::string plain;  // the listing without its codes
    std::vector<std::string> checks;
    std::string out;  // NAME.out with -o
  };
  const Case cases[] = {
      {{"-k", "64er", "-o"},
       "prog.txt",
       "1 rem <144>\r\n10 print \"a b\" <107>\r\n20 end\r\n",
       "",
       "",
       "1 rem\r\n10 print \"a b\"\r\n20 end\r\n",
       {"CHECK: line 10: typed 106, printed 107."},
       "1 \x8F <144>\r\n10 \x99\"A B\" <106>\r\n20 \x80 <148>\r\n"},
      {{"-c", "-o", "-k", "compute"},
       "prog.txt",
       "10 print \"{clr}\" :rem 197\r\n20 ?\"a\" :rem 115\r\n",
       "",
       "",
       "10 print \"{clr}\"\r\n20 ?\"a\"\r\n",
       {"CHECK: line 20: typed 38, printed 115."},
       "10 \x99\"\x93\" :rem 197\r\n20 \x99\"A\" :rem 38\r\n"},
      // Ahoy!'s table beside the listing, in its folder; ahoy2's quote mode runs on
      // from line 10 into lines 20 and 25, where the space after print counts:
      // line 25, typed without it, differs
      {{"-k", "ahoy2"},
       "games/prog.txt",
       "10 print \"a\r\n20 print \" \"\r\n25 print\" \"\r\n30 end\r\n",
       "games/prog.ref",
       "10 PJ\r\n20 AD\r\n30 x\r\n25 AD\r\n",
       "10 print \"a\r\n20 print \" \"\r\n25 print\" \"\r\n30 end\r\n",
       {"CHECK: row 3 of games/prog.ref is no line number and code.",
        "CHECK: line 25: typed NI, printed AD."},
       ""},
      {{"-k", "ahoy1"},
       "prog.txt",
       "10 end\r\n",
       "",
       "",
       "10 end\r\n",
       {},  // the summary says none was checked
       ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ::mkdir(dir.File("games").c_str(), 0777);
    dir.Write(c.listingName, c.listing);
    if (!c.tableName.empty()) dir.Write(c.tableName, c.table);
    dir.Write("plain.txt", c.plain);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(c.listingName);
    const Finished run = RunIn(dir, BASPACK_PATH, arguments);
    const bool differs = std::any_of(c.checks.begin(), c.checks.end(), [](const std::string& line) {
      return line.starts_with("CHECK: line ");
    });
    EXPECT_EQ(run.status, differs ? 1 : 0);
    EXPECT_EQ(run.standardOutput, "");
    EXPECT_EQ(CheckLines(run.standardError), c.checks) << run.standardError;
    const bool withNames = c.arguments[0] == "-c";
    const Finished plain = RunIn(dir, BASPACK_PATH,
                                 withNames ? std::vector<std::string>{"-c", "plain.txt"}
                                           : std::vector<std::string>{"plain.txt"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(dir.Read("prog.bas"), dir.Read("plain.bas"));
    EXPECT_EQ(dir.Exists("prog.out"), !c.out.empty());
    if (!c.out.empty()) {
      EXPECT_EQ(dir.Read("prog.out"), c.out);
    }
  }
}

// NAME.ref is read no further than a table can reach: a Ctrl-Z ends it (what
// follows is not read), a file of other text gets one CHECK line with a
// count, and a file that is no table (endless, too long, no text) is named
// as such, with nothing written, in bounded memory.
TEST(LineCodes, ATableIsReadNoFurtherThanATableCanReach) {
  const std::string listing = "10 print \"a\r\n20 print \" \"\r\n30 end\r\n";
  const std::string manyRows = [] {
    std::string rows;
    for (int i = 0; i < 50'000; ++i) rows += "no row\r\n";
    return rows;
  }();
  struct Case {
    std::string table;  // empty: a link to /dev/zero
    std::vector<std::string> checks;
    std::string refusal;  // after "ERROR: File `prog.ref` is no table of line codes: "
  };
  const Case cases[] = {
      // (Line 20's code is AD, its space counted in the quote mode run on
      // from line 10: the tables print NI, so that it differs.)
      {"10 PJ\r\n20 NI\r\n\x1A"
       "30 x\r\n" +
           std::string(2 << 20, '\0'),
       {"CHECK: line 20: typed AD, printed NI."},
       ""},
      {"10 PJ\r\n20 NI\x1A", {"CHECK: line 20: typed AD, printed NI."}, ""},
      {manyRows + "10 PJ\r\n20 NI\r\n",
       {"CHECK: row 1 and 49999 more rows of prog.ref are no line number and code.",
        "CHECK: line 20: typed AD, printed NI."},
       ""},
      {"", {}, "it is no text!"},
      {"10 PJ\r\n" + std::string(3 << 20, ' '), {}, "it is longer than 1 MiB!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table.substr(0, 20));
    ScratchDir dir;
    dir.Write("prog.txt", listing);
    if (c.table.empty()) {
      ASSERT_EQ(::symlink("/dev/zero", dir.File("prog.ref").c_str()), 0);
    } else {
      dir.Write("prog.ref", c.table);
    }
    const Finished run = RunIn(dir, BASPACK_PATH, {"-k", "ahoy2", "prog.txt"});
    EXPECT_EQ(CheckLines(run.standardError), c.checks) << run.standardError;
#ifndef BASPACK_SANITIZED  // their shadow memory and quarantine are no measure of the program
    EXPECT_LT(run.peakMemoryKilobytes, 32 * 1024);
#endif
    if (c.refusal.empty()) {
      EXPECT_EQ(run.status, 1);  // line 20's code differs
      EXPECT_TRUE(dir.Exists("prog.bas"));
    } else {
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.standardError.find("\aERROR: File `prog.ref` is no table of line codes: " +
                                       c.refusal),
                std::string::npos)
          << run.standardError;
      EXPECT_FALSE(dir.Exists("prog.bas"));
    }
  }
}

TEST(LineCodes, ListedWithItsCodesEveryCodeIsFoundRight) {
  for (const char* checksum : {"64er", "64er3", "ahoy1", "ahoy2", "ahoy3", "compute"}) {
    for (const bool withNames : {false, true}) {
      ScratchDir dir;
      const std::string program = withNames ? ReadFile(kFixtures + "/webdemo.bas") : [] {
        ScratchDir packing;
        packing.Write("example.txt", ReadFile(std::string(EXAMPLES_DIR) + "/example.txt"));
        RunIn(packing, BASPACK_PATH, {"example.txt"});
        return packing.Read("example.bas");
      }();
      dir.Write("prog.bas", program);
      std::vector<std::string> options = {"-k", checksum};
      if (withNames) options.insert(options.begin(), "-c");
      std::vector<std::string> arguments = options;
      arguments.push_back("prog.bas");
      const Finished listed = RunIn(dir, BASLIST_PATH, arguments);
      EXPECT_EQ(listed.status, 0);
      const bool table = checksum[0] == 'a';
      EXPECT_EQ(dir.Exists("prog.ref"), table) << checksum;
      arguments.back() = "prog.txt";
      // (the program itself comes back with the spaces a listing gives remarks and DATA)
      const Finished packed = RunIn(dir, BASPACK_PATH, arguments, "y");
      EXPECT_EQ(packed.status, 0);
      EXPECT_EQ(CheckLines(packed.standardError), std::vector<std::string>{})
          << checksum << "\n"
          << dir.Read("prog.txt");
    }
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// An Ahoy! listing typed in its brackets and capitals, its codes in NAME.ref:
// typed as printed, every code is right; a mistyped bracket names its line,
// and with -v the reasons report holds it among the invalid lines, in
// listing order.
TEST(LineCodes, AhoyListingInBracketsNamesTheMistypedLines) {
  ScratchDir dir;
  const std::string fixture = kFixtures + "/conventions/ahoy-brackets";
  // The printed codes: the twin in the web's names packed, then listed with them.
  dir.Write("web.txt", ReadFile(fixture + ".web.txt"));
  ASSERT_EQ(RunIn(dir, BASPACK_PATH, {"-c", "web.txt"}).status, 0);
  ASSERT_EQ(RunIn(dir, BASLIST_PATH, {"-k", "ahoy2", "web.bas"}, "y").status, 0);
  ASSERT_TRUE(dir.Exists("web.ref"));
  const std::string typed = ReadFile(fixture + ".txt");
  dir.Write("prog.txt", typed);
  dir.Write("prog.ref", dir.Read("web.ref"));
  const Finished right = RunIn(dir, BASPACK_PATH, {"-cuv", "-k", "ahoy2", "prog.txt"});
  EXPECT_EQ(right.status, 0);
  EXPECT_EQ(CheckLines(right.standardError), std::vector<std::string>{}) << right.standardError;
  EXPECT_EQ(right.standardOutput, "");
  EXPECT_EQ(dir.Read("prog.bas"), dir.Read("web.bas"));

  std::string mistyped = typed;
  mistyped.replace(mistyped.find("[RVSOFF]"), 8, "[RVSOPF]");
  mistyped.replace(mistyped.find("[3\"[DOWN]\"]"), 11, "[3\"[DOWM]\"]");
  mistyped.insert(mistyped.find("20 "), "15 PRINT\"[CLEAR]{NOPE}\"\r\n");
  dir.Write("prog.txt", mistyped);
  const Finished wrong = RunIn(dir, BASPACK_PATH, {"-cuv", "-k", "ahoy2", "prog.txt"}, "y");
  EXPECT_EQ(wrong.status, 1);
  const std::vector<std::string> checks = CheckLines(wrong.standardError);
  ASSERT_EQ(checks.size(), 2u) << wrong.standardError;
  EXPECT_EQ(checks[0].rfind("CHECK: line 10: typed ", 0), 0u) << checks[0];
  EXPECT_EQ(checks[1].rfind("CHECK: line 60: typed ", 0), 0u) << checks[1];
  EXPECT_EQ(Lines(wrong.standardOutput),
            (std::vector<std::string>{"prog.txt:1: " + checks[0],
                                      "prog.txt:2:17: unknown control-code name: {NOPE}",
                                      "prog.txt:7: " + checks[1]}))
      << wrong.standardOutput;
}

// A program whose string holds what reads as a bracket lists, with Ahoy!'s
// codes, with that bracket by name, and packs back to itself.
TEST(LineCodes, ABracketInAProgramListsByNameForAhoysCodes) {
  ScratchDir dir;
  dir.Write("prog.txt", "10 print \"[down]\":rem [1=fastest]\r\n");
  ASSERT_EQ(RunIn(dir, BASPACK_PATH, {"prog.txt"}).status, 0);
  const std::string program = dir.Read("prog.bas");
  ASSERT_EQ(RunIn(dir, BASLIST_PATH, {"-cs", "-k", "ahoy1", "prog.bas"}, "y").status, 0);
  EXPECT_EQ(dir.Read("prog.txt"), "10 print\"{$5b}down]\":rem [1=fastest]\r\n");
  const Finished packed = RunIn(dir, BASPACK_PATH, {"-cs", "-k", "ahoy1", "prog.txt"}, "y");
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(CheckLines(packed.standardError), std::vector<std::string>{}) << packed.standardError;
  EXPECT_EQ(dir.Read("prog.bas"), program);
}

TEST(LineCodes, ListingWritesTheCodesInTheMagazinesForm) {
  // 1 rem: 64'er 1 + 0 + 8F; Ahoy! 1: (8F * 2) = 1E, then 3C for the 00
  const std::string program("\x01\x08\x07\x08\x01\x00\x8F\x00\x00\x00", 10);
  ScratchDir dir;
  dir.Write("prog.bas", program);
  EXPECT_EQ(RunIn(dir, BASLIST_PATH, {"-k", "64er", "prog.bas"}).status, 0);
  EXPECT_EQ(dir.Read("prog.txt"), "1 rem <144>\r\n");
  EXPECT_EQ(RunIn(dir, BASLIST_PATH, {"-k", "compute", "prog.bas"}, "y").status, 0);
  EXPECT_EQ(dir.Read("prog.txt"), "1 rem :rem 21\r\n");  // 31 + R E M (52 45 4D): 277
  // NAME.ref is an output like NAME.txt: asked for, and left alone on "n"
  dir.Write("prog.ref", "kept");
  const Finished kept = RunIn(dir, BASLIST_PATH, {"-k", "ahoy1", "prog.bas"}, "ny");
  EXPECT_EQ(kept.status, 1);  // NAME.ref declined, NAME.txt written
  EXPECT_NE(kept.standardError.find("File `prog.ref` exists."), std::string::npos);
  EXPECT_EQ(dir.Read("prog.ref"), "kept");
  EXPECT_EQ(dir.Read("prog.txt"), "1 rem\r\n");
  EXPECT_EQ(RunIn(dir, BASLIST_PATH, {"-k", "ahoy1", "prog.bas"}, "yy").status, 0);
  EXPECT_EQ(dir.Read("prog.ref"), "1 DM\r\n");
}

TEST(LineCodes, WrongUsesOfTheOptionGiveTheUsage) {
  ScratchDir dir;
  dir.Write("prog.txt", "10 end\r\n");
  dir.Write("prog.bas", std::string("\x01\x08\x00\x00", 4));
  const std::vector<std::string> wrong[] = {
      {"-k", "64ER", "prog.txt"}, {"-k", "ahoy", "prog.txt"},
      {"-k", "prog.txt"},         {"-k", "64er", "-k", "64er", "prog.txt"},
      {"prog.txt", "-k", "64er"},
  };
  for (const auto& arguments : wrong) {
    const Finished packed = RunIn(dir, BASPACK_PATH, arguments);
    EXPECT_NE(packed.standardError.find("Usage:  BASPACK"), std::string::npos) << arguments[1];
    std::vector<std::string> listing = arguments;
    for (std::string& argument : listing) {
      if (argument == "prog.txt") argument = "prog.bas";
    }
    const Finished listed = RunIn(dir, BASLIST_PATH, listing);
    EXPECT_NE(listed.standardError.find("Usage:  BasList"), std::string::npos) << arguments[1];
  }
  EXPECT_EQ(dir.Read("prog.bas"), std::string("\x01\x08\x00\x00", 4));
  EXPECT_FALSE(dir.Exists("prog.out"));
}

}  // namespace
