// BasList without a terminal: keys on standard input, console on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/program_texts.h"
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

const std::string& kBanner = testing_support::kBaslistBanner;

// Runs the program on files of the scratch directory, with `keys` as its standard input. Without
// `keys` there is no answer for an overwrite question to read.
Finished Baslist(const ScratchDir& dir, std::vector<std::string> arguments,
                 const std::string& keys = "") {
  arguments.insert(arguments.begin(), BASLIST_PATH);
  return RunWithoutTerminal({arguments, keys, dir.path()});
}

TEST(BaslistWithoutTerminal, ListsIntoTheCurrentDirectoryUnderTheNamePart) {
  // The listing's name is what follows the last slash or backslash, up to the first dot, cut to
  // eight characters: LONGFILENAME gives LONGFILE, and my.prog.prg gives my. The last case also
  // shows that the listing goes to the current directory and not beside its input in games.
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\GAMES\\MYPROG.PRG", "MYPROG.txt"},
      {"LONGFILENAME.PRG", "LONGFILE.txt"},
      {"my.prog.prg", "my.txt"},
      {"demo", "demo.txt"},
      {"games/demo.prg", "demo.txt"},
  };
  for (const auto& [input, listing] : cases) {
    // A new directory for each case, because two of them write demo.txt and the second would
    // otherwise meet the overwrite question.
    ScratchDir dir;
    ::mkdir(dir.File("games").c_str(), 0777);
    dir.Write(input, kSampleProgram);
    ::chmod(dir.File(input).c_str(), 0444);  // read access is all it needs
    const Finished run = Baslist(dir, {input});
    EXPECT_EQ(run.status, 0) << input;
    EXPECT_EQ(run.standardError, kBanner + "\r\nconverting file: 100%\r\n") << input;
    EXPECT_EQ(dir.Read(listing), kSampleListing) << input;
  }
}

// A file stored for another address is no program to list: the message
// says for which, and nothing is asked or written.
TEST(BaslistWithoutTerminal, OtherLoadAddressesAreRefusedWithTheirAddress) {
  // The address is stored low byte first, so 01 09 reads as $0901. The length is given because the
  // bytes contain zeros, at which a plain literal would end.
  const std::pair<std::string, std::string> cases[] = {
      {std::string("\x01\x09\x00\x00", 4), "0901"},
      {std::string("\x00\x08\x00\x00", 4), "0800"},
      {std::string("\x00\xc0\xa9\x00", 4), "C000"},
  };
  for (const auto& [file, address] : cases) {
    ScratchDir dir;
    dir.Write("demo.prg", file);
    dir.Write("demo.txt", "old listing");
    // The y would permit the overwriting if a question came, so the old listing shows that the
    // refusal comes first.
    const Finished run = Baslist(dir, {"demo.prg"}, "y");
    EXPECT_EQ(run.status, 2);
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
  // The note is no fault in the output: the status stays 0 and the listing is the same as without
  // the three bytes.
  dir.Write("demo.prg", kSampleProgram + std::string("\xa9\x00\x60", 3));
  const Finished run = Baslist(dir, {"demo.prg"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError, kBanner +
                                   "\r\nconverting file: 100%\r\n"
                                   "NOTE: 3 bytes after the end of the program are not in "
                                   "demo.txt.\r\n");
  EXPECT_EQ(dir.Read("demo.txt"), kSampleListing);
}

TEST(BaslistWithoutTerminal, ShortInputsStopWith100) {
  // The inputs are 0, 1, 1, 16 and 21 bytes long. The first three end inside the two-byte load
  // address, before a listing is made; the other two stop later, and the lines listed by then stay
  // in demo.txt.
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
    // Two bytes are the whole load address, the least that gets as far as a listing.
    EXPECT_EQ(dir.Exists("demo.txt"), file.size() >= 2) << file.size();
    if (file.size() >= 2) {
      EXPECT_EQ(dir.Read("demo.txt"), listed);
    }
  }
}

TEST(BaslistWithoutTerminal, ProgramWithoutLinesGivesAnEmptyListing) {
  ScratchDir dir;
  // The load address $0801 with the end marker straight after it: a complete program, unlike the
  // short inputs above, so the empty listing counts as written and the status is 0.
  dir.Write("demo.prg", std::string("\x01\x08\x00\x00", 4));
  const Finished run = Baslist(dir, {"demo.prg"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError, kBanner + "\r\nconverting file: 100%\r\n");
  EXPECT_TRUE(dir.Exists("demo.txt"));
  EXPECT_EQ(dir.Read("demo.txt"), "");
}

TEST(BaslistWithoutTerminal, BytesAfterTheEndMarkerAreIgnored) {
  ScratchDir dir;
  // The second copy holds valid lines of its own, so a lister that read on past the first end
  // marker could show them twice.
  dir.Write("demo.prg", kSampleProgram + kSampleProgram);
  const Finished run = Baslist(dir, {"demo.prg"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("demo.txt"), kSampleListing);
}

}  // namespace
