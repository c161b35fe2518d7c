// The options of 1.3.0 as a user runs them: grouped option letters, -u for a
// listing in capitals, -s and -c together exact both ways, the -v reasons
// report on standard output, the notes, the UTF-16 refusal and BasList's
// message for a file not stored for 0801, without a terminal and in one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::Bytes;
using testing_support::Finished;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::ReadFile;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;
using testing_support::TmuxPane;

const std::string kFixtures = FIXTURES_DIR;

Finished RunIn(const ScratchDir& dir, std::vector<std::string> arguments, std::string keys = "") {
  return RunWithoutTerminal({std::move(arguments), std::move(keys), dir.path()});
}

TEST(ListingOptions, GroupedLettersAndWrongOnes) {
  ScratchDir dir;
  dir.Write("prog.txt", "10 PRINT \"HI\"\r\n");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-cu"}, {"-uc"}, {"-c", "-u"}, {"-u", "-oc"}}) {
    std::vector<std::string> arguments = {BASPACK_PATH};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back("prog.txt");
    const Finished run = RunIn(dir, arguments, "yy");
    EXPECT_EQ(run.status, 0) << options[0];
    EXPECT_EQ(run.standardError.find("ERROR"), std::string::npos) << run.standardError;
    EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram.substr(0, 12) + std::string("\0\0", 2));
  }
  // The usage text, then the line that names the first fault from the left.
  const std::pair<std::vector<std::string>, std::string> wrong[] = {
      {{BASPACK_PATH, "-cc", "prog.txt"}, "Option `-c` is given twice."},
      {{BASPACK_PATH, "-c", "-oc", "prog.txt"}, "Option `-c` is given twice."},
      {{BASPACK_PATH, "-x", "prog.txt"}, "Unknown option `-x`: baspack --help lists the options."},
      {{BASPACK_PATH, "-", "prog.txt"}, "Unknown option `-`: baspack --help lists the options."},
      {{BASPACK_PATH, "prog.txt", "-c"},
       "Options go before the file name: `-c` follows `prog.txt`."},
      {{BASPACK_PATH, "-k", "64ER", "prog.txt"},
       "Unknown magazine `64ER`: -k takes 64er, 64er3, ahoy1, ahoy2, ahoy3, compute."},
      {{BASPACK_PATH, "-cd", "x.d64", "prog.txt"},
       "-d stands alone, with the image's name after it."},
      {{BASPACK_PATH, "-o"}, "No file name: the last argument names the file."},
      {{BASLIST_PATH, "-v", "prog.bas"}, "Unknown option `-v`: baslist --help lists the options."},
      {{BASLIST_PATH, "-o", "prog.bas"}, "Unknown option `-o`: baslist --help lists the options."},
      {{BASLIST_PATH, "-ss", "prog.bas"}, "Option `-s` is given twice."},
      {{BASLIST_PATH, "-k", "prog.bas"}, "-k needs the magazine's name after it."},
  };
  for (const auto& [arguments, fault] : wrong) {
    const Finished run = RunIn(dir, arguments);
    EXPECT_EQ(run.status, 2) << arguments[1];
    EXPECT_NE(run.standardError.find("Usage:  "), std::string::npos) << arguments[1];
    EXPECT_EQ(run.standardError.find("[-s]"), std::string::npos);  // the short usage text
    EXPECT_TRUE(run.standardError.ends_with("specified\r\n" + fault + "\r\n") ||
                run.standardError.ends_with("c64 basic file\r\n" + fault + "\r\n"))
        << run.standardError;
  }
}

// A listing in capitals packs with -u into the program its lower-case form
// packs into, and lists back in capitals.
TEST(ListingOptions, CapitalsBothWays) {
  ScratchDir dir;
  dir.Write("caps.txt", ReadFile(kFixtures + "/capitals.txt"));
  dir.Write("plain.txt", ReadFile(kFixtures + "/capitals.plain.txt"));
  EXPECT_EQ(RunIn(dir, {BASPACK_PATH, "-u", "caps.txt"}).status, 0);
  EXPECT_EQ(RunIn(dir, {BASPACK_PATH, "plain.txt"}).status, 0);
  ASSERT_GT(dir.Read("plain.bas").size(), 4u);
  EXPECT_EQ(dir.Read("caps.bas"), dir.Read("plain.bas"));
  // Listed in capitals, remarks and DATA items as stored: the listing it was packed from.
  EXPECT_EQ(RunIn(dir, {BASLIST_PATH, "-u", "caps.bas"}, "y").status, 0);
  EXPECT_EQ(dir.Read("caps.txt"), ReadFile(kFixtures + "/capitals.txt"));
  // Without -u every line says why, and names the option.
  dir.Write("caps.txt", ReadFile(kFixtures + "/capitals.txt"));
  const Finished run = RunIn(dir, {BASPACK_PATH, "-v", "caps.txt"}, "y");
  EXPECT_NE(run.standardOutput.find("caps.txt:2:4: an upper-case letter outside strings (a "
                                    "listing in capitals is read with -u): \"P\"\n"),
            std::string::npos)
      << run.standardOutput;
}

// With -c and -s on both sides a program comes back byte for byte: its
// spaces, its remarks and DATA items, the bytes in its code, the machine
// code after its end aside.
TEST(ListingOptions, NamesAndSpacesKeptGiveBackEveryByte) {
  ScratchDir dir;
  const std::string program = ReadFile(kFixtures + "/spaces.bas");
  dir.Write("spaces.prg", program);
  const Finished listed = RunIn(dir, {BASLIST_PATH, "-cs", "spaces.prg"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(dir.Read("spaces.txt"), ReadFile(kFixtures + "/spaces.txt"));
  const Finished packed = RunIn(dir, {BASPACK_PATH, "-s", "-c", "spaces.txt"});
  EXPECT_EQ(packed.status, 0);
  EXPECT_EQ(packed.standardError.find("ERROR"), std::string::npos) << packed.standardError;
  EXPECT_EQ(dir.Read("spaces.bas"), program);
}

// Every left-out line in the report, in listing order, with its line in the
// file (empty and comment lines counted) and the column of its fault.
TEST(ListingOptions, TheReasonsReport) {
  ScratchDir dir;
  dir.Write("bad.txt",
            ";BAD.PRG ==0801==\r\n"
            "10 ?\"ok\"\r\n"
            "\r\n"
            "20 ?\"{clr\r\n"
            "x50 ?\r\n"
            "30 ?\"{foo}\"\r\n"
            "   \r\n"
            "5 ?\r\n"
            "40 ?\"gr\xc3\xbc\xc3\x9f\"\r\n"
            "64000 end\r\n");
  const Finished run = RunIn(dir, {BASPACK_PATH, "-cv", "bad.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standardOutput,
            "bad.txt:4:6: a { without its }: {clr\n"
            "bad.txt:5: no line number\n"
            "bad.txt:6:6: unknown control-code name: {foo}\n"
            "bad.txt:8:1: line number 5 not above the line before\n"
            "bad.txt:9:8: a character that the Commodore 64 does not have: \"\xc3\xbc\"\n"
            "bad.txt:10:1: line number 64000 out of range (0 to 63999)\n");
  // A name's control characters never reach standard output raw.
  dir.Write("e\x1b[2J.txt", "x\r\n");
  EXPECT_EQ(RunIn(dir, {BASPACK_PATH, "-v", "e\x1b[2J.txt"}).standardOutput,
            "e?[2J.txt:1: no line number\n");
  // The console shows what it shows without -v, but for the summary's line
  // that points to -v.
  const Finished without = RunIn(dir, {BASPACK_PATH, "-c", "bad.txt"}, "y");
  EXPECT_EQ(without.standardOutput, "");
  EXPECT_EQ(without.standardError.substr(without.standardError.find("(y/n)?") + 8),
            run.standardError.substr(run.standardError.find("\r\n\r\n", 20) + 4) +
                "NOTE: 6 lines of `bad.txt` were left out, the first is line 4 of the file: -v "
                "names each with its reason.\r\n");
}

TEST(ListingOptions, Utf16IsRefusedBeforeAnyQuestion) {
  for (const std::string& mark : {Bytes({0xFF, 0xFE}), Bytes({0xFE, 0xFF})}) {
    ScratchDir dir;
    dir.Write("wide.txt", mark + Bytes({0x31, 0x00, 0x30, 0x00}));
    dir.Write("wide.bas", "old");
    const Finished run = RunIn(dir, {BASPACK_PATH, "-o", "wide.txt"}, "yy");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.standardError.find(
                  "\aERROR: File `wide.txt` is UTF-16 text: save it as UTF-8 or ASCII!\r\n"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(run.standardError.find("(y/n)?"), std::string::npos);
    EXPECT_EQ(dir.Read("wide.bas"), "old");
    EXPECT_FALSE(dir.Exists("wide.out"));
  }
  // A UTF-8 mark costs no line.
  ScratchDir dir;
  dir.Write("marked.txt", "\xef\xbb\xbf" + kSampleListing);
  EXPECT_EQ(RunIn(dir, {BASPACK_PATH, "marked.txt"}).status, 0);
  EXPECT_EQ(dir.Read("marked.bas"), kSampleProgram);
}

// A program larger than a Commodore 64's BASIC memory is packed, and noted.
TEST(ListingOptions, TheMemoryNote) {
  ScratchDir dir;
  std::string listing;
  for (int line = 0; line < 160; ++line) {
    listing += std::to_string(line) + " rem" + std::string(240, 'x') + "\r\n";
  }
  dir.Write("big.txt", listing);
  const Finished run = RunIn(dir, {BASPACK_PATH, "big.txt"});
  EXPECT_EQ(run.status, 0);
  const std::string program = dir.Read("big.bas");
  // Its lines are too long to type, which the summary says after the note.
  const std::string note = "NOTE: big.bas needs " + std::to_string(program.size() - 2) +
                           " bytes of BASIC memory; a Commodore 64 has 38911.\r\n"
                           "NOTE: 160 warnings for `big.txt`: -v lists them.\r\n";
  ASSERT_GE(run.standardError.size(), note.size());
  EXPECT_EQ(run.standardError.substr(run.standardError.size() - note.size()), note);
  dir.Write("small.txt", kSampleListing);
  EXPECT_EQ(RunIn(dir, {BASPACK_PATH, "small.txt"}).standardError.find("NOTE"), std::string::npos);
}

// In a terminal the message and the note stand on rows of their own, and the
// prompt comes below them.
TEST(ListingOptions, MessagesInATerminal) {
  ScratchDir dir;
  dir.Write("code.prg", Bytes({0x00, 0xC0, 0xA9, 0x00, 0x60}));
  dir.Write("tail.prg", kSampleProgram + Bytes({0xA9, 0x00}));
  {
    TmuxPane pane(dir.path(), std::string(BASLIST_PATH) + " code.prg");
    ASSERT_EQ(pane.WaitForExit(), 2);
    const std::vector<std::string> screen = pane.Screen();
    EXPECT_EQ(screen[5],
              "ERROR: File `code.prg` is no program for address $0801 (it is stored for "
              "$C000)!");
    EXPECT_FALSE(dir.Exists("code.txt"));
  }
  {
    TmuxPane pane(dir.path(), std::string(BASLIST_PATH) + " tail.prg");
    ASSERT_EQ(pane.WaitForExit(), 0) << pane.Screen()[5];
    const std::vector<std::string> screen = pane.Screen();
    EXPECT_EQ(screen[4], "converting file: 100%");
    EXPECT_EQ(screen[5], "NOTE: 2 bytes after the end of the program are not in tail.txt.");
    EXPECT_EQ(pane.Cursor(), (std::pair<int, int>{1, 7}));
    EXPECT_EQ(dir.Read("tail.txt"), kSampleListing);
  }
}

}  // namespace
