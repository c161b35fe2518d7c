// BasList without a terminal: keys on standard input, console on standard error.
#include <gtest/gtest.h>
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

const std::string kBanner =
    "\r\nBasList V1.0\r\n   lists c64 basic files as plain text\r\n"
    "   converts YOUR old 64er listings to text format\r\n\r\n";
const std::string kUsage =
    "Usage:  BasList <FileName.Extension>\r\n\r\n"
    "Creates an ASCII-file <FileName>.txt from a c64 basic file\r\n";
Finished Baslist(const ScratchDir& dir, std::vector<std::string> arguments,
                 const std::string& keys = "") {
  arguments.insert(arguments.begin(), BASLIST_PATH);
  return RunWithoutTerminal({arguments, keys, dir.path()});
}

TEST(BaslistWithoutTerminal, WrongCommandLinesGiveTheUsage) {
  ScratchDir dir;
  for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"a.bas", "b.bas"}}) {
    const Finished run = Baslist(dir, arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardError, kBanner + kUsage);
    EXPECT_EQ(run.standardOutput, "");
  }
}

TEST(BaslistWithoutTerminal, MissingInputIsReportedAsTyped) {
  ScratchDir dir;
  ::mkdir(dir.File("folder.bas").c_str(), 0777);
  for (const char* name : {"games/demo.prg", "missing.bas", "folder.bas"}) {
    const Finished run = Baslist(dir, {name});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardError,
              kBanner + "\aERROR: File `" + std::string(name) + "` not in current directory!\r\n");
  }
  EXPECT_FALSE(dir.Exists("demo.txt"));
}

TEST(BaslistWithoutTerminal, ListsIntoTheCurrentDirectoryUnderTheNamePart) {
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\GAMES\\MYPROG.PRG", "MYPROG.txt"},
      {"LONGFILENAME.PRG", "LONGFILE.txt"},
      {"my.prog.prg", "my.txt"},
      {"demo", "demo.txt"},
      {"games/demo.prg", "demo.txt"},
  };
  for (const auto& [input, listing] : cases) {
    ScratchDir dir;
    ::mkdir(dir.File("games").c_str(), 0777);
    dir.Write(input, kSampleProgram);
    ::chmod(dir.File(input).c_str(), 0444);  // read access is all it needs
    const Finished run = Baslist(dir, {input});
    EXPECT_EQ(run.status, 0) << input;
    EXPECT_EQ(run.standardError, kBanner +
                                     "\r\nconverting file: 55%\r\nconverting file: 91%\r\n"
                                     "converting file: 100%\r\n")
        << input;
    EXPECT_EQ(dir.Read(listing), kSampleListing) << input;
  }
}

// A file stored for another address is no program to list: the message
// says for which, and nothing is asked or written.
TEST(BaslistWithoutTerminal, OtherLoadAddressesAreRefusedWithTheirAddress) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\x01\x09\x00\x00", 4), "0901"},
      {std::string("\x00\x08\x00\x00", 4), "0800"},
      {std::string("\x00\xc0\xa9\x00", 4), "C000"},
  };
  for (const auto& [file, address] : cases) {
    ScratchDir dir;
    dir.Write("demo.prg", file);
    dir.Write("demo.txt", "old listing");
    const Finished run = Baslist(dir, {"demo.prg"}, "y");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardError, kBanner +
                                     "\aERROR: File `demo.prg` is no program for address "
                                     "$0801 (it is stored for $" +
                                     address + ")!\r\n");
    EXPECT_EQ(dir.Read("demo.txt"), "old listing");
  }
}

// Bytes after the end marker (machine code loaded with the program) are
// counted in a note, after the last figure.
TEST(BaslistWithoutTerminal, BytesAfterTheEndAreNoted) {
  ScratchDir dir;
  dir.Write("demo.prg", kSampleProgram + std::string("\xa9\x00\x60", 3));
  const Finished run = Baslist(dir, {"demo.prg"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError, kBanner +
                                   "\r\nconverting file: 48%\r\nconverting file: 80%\r\n"
                                   "converting file: 100%\r\n"
                                   "NOTE: 3 bytes after the end of the program are not in "
                                   "demo.txt.\r\n");
  EXPECT_EQ(dir.Read("demo.txt"), kSampleListing);
}

TEST(BaslistWithoutTerminal, ShortInputsStopWith100) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\x01", ""},
      {"\x02", ""},  // too short to say for which address it is stored
      {kSampleProgram.substr(0, 16), "10 print \"hi\"\r\n"},  // cut inside the second line
      {kSampleProgram.substr(0, 21), kSampleListing},         // the end marker cut short
  };
  for (const auto& [file, listed] : cases) {
    ScratchDir dir;
    dir.Write("demo.prg", file);
    const Finished run = Baslist(dir, {"demo.prg"});
    ExpectStop(run, 100);
    EXPECT_EQ(dir.Exists("demo.txt"), file.size() >= 2) << file.size();
    if (file.size() >= 2) {
      EXPECT_EQ(dir.Read("demo.txt"), listed);
    }
  }
}

TEST(BaslistWithoutTerminal, ProgramWithoutLinesGivesAnEmptyListing) {
  ScratchDir dir;
  dir.Write("demo.prg", std::string("\x01\x08\x00\x00", 4));
  const Finished run = Baslist(dir, {"demo.prg"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError, kBanner + "\r\nconverting file: 100%\r\n");
  EXPECT_TRUE(dir.Exists("demo.txt"));
  EXPECT_EQ(dir.Read("demo.txt"), "");
}

TEST(BaslistWithoutTerminal, BytesAfterTheEndMarkerAreIgnored) {
  ScratchDir dir;
  dir.Write("demo.prg", kSampleProgram + kSampleProgram);
  const Finished run = Baslist(dir, {"demo.prg"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("demo.txt"), kSampleListing);
}

TEST(BaslistWithoutTerminal, TheQuestionTakesOnlyLowerCaseY) {
  const std::pair<std::string, bool> cases[] = {{"y", true},   {"n", false}, {"Y", false},
                                                {"\r", false}, {"", false},  {"\x1bOP", false}};
  for (const auto& [keys, replaced] : cases) {
    ScratchDir dir;
    dir.Write("DEMO.PRG", kSampleProgram);
    dir.Write("DEMO.txt", "old listing");
    const Finished run = Baslist(dir, {"DEMO.PRG"}, keys);
    EXPECT_EQ(run.status, 0) << keys;
    EXPECT_EQ(run.standardError.rfind(
                  kBanner + "File `DEMO.txt` exists. Shall it be overwritten (y/n)?\r\n", 0),
              0u)
        << keys;
    EXPECT_EQ(dir.Read("DEMO.txt"), replaced ? kSampleListing : "old listing") << keys;
  }
}

TEST(BaslistWithoutTerminal, TheInputIsNeverItsOwnListing) {
  for (const char* name : {"demo.txt", "./demo.txt", "sub/../demo.txt"}) {
    ScratchDir dir;
    ::mkdir(dir.File("sub").c_str(), 0777);
    dir.Write("demo.txt", kSampleProgram);
    const Finished run = Baslist(dir, {name}, "y");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardError,
              kBanner + "\aERROR: File `demo.txt` is the input file itself!\r\n");
    EXPECT_EQ(dir.Read("demo.txt"), kSampleProgram);
  }
}

TEST(BaslistWithoutTerminal, AFullDiskStopsWith101) {
  ScratchDir dir;
  dir.Write("demo.prg", kSampleProgram);
  ASSERT_EQ(::symlink("/dev/full", dir.File("demo.txt").c_str()), 0);
  ExpectStop(Baslist(dir, {"demo.prg"}, "y"), 101);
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

}  // namespace
