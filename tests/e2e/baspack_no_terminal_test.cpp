// BASPACK run as from cron or CI: no controlling terminal, keys on standard
// input, console text on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/program_texts.h"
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

const std::string& kBanner = testing_support::kBaspackBanner;

// Puts the program's path in front as argv[0] and runs it inside the scratch folder, so relative
// names resolve there. With the default empty `keys`, a question meets the end of the input, which
// counts as no.
Finished Baspack(const ScratchDir& dir, std::vector<std::string> arguments,
                 const std::string& keys = "") {
  arguments.insert(arguments.begin(), BASPACK_PATH);
  return RunWithoutTerminal({arguments, keys, dir.path()});
}

// Carries its line end, since the tests compare the whole of standard error byte for byte.
std::string Question(const std::string& name) {
  return "File `" + name + "` exists. Shall it be overwritten (y/n)?\r\n";
}

TEST(BaspackWithoutTerminal, NamesControlBytesAreNeverWrittenRaw) {
  ScratchDir dir;
  const Finished run = Baspack(dir, {"\x1b]0;x\x07\x1b[2J.txt"});
  EXPECT_EQ(run.standardError,
            kBanner + "\aERROR: File `?]0;x??[2J.txt` not in current directory!\r\n");

  // The question shows the output's name cleaned the same way.
  dir.Write("\r\b.txt", kSampleListing);
  dir.Write("\r\b.bas", "old program");
  // The comparison is with the full text, so it also checks that nothing follows a question
  // answered no.
  const Finished asked = Baspack(dir, {"\r\b.txt"}, "n");
  EXPECT_EQ(asked.standardError, kBanner + Question("??.bas"));
}

TEST(BaspackWithoutTerminal, ConvertsWithListingAndProgress) {
  ScratchDir dir;
  ::mkdir(dir.File("src").c_str(), 0777);
  dir.Write("src/prog.txt", kSampleListing + "5 x\r\n\r\n");
  const Finished run = Baspack(dir, {"-o", "src/prog.txt"});
  EXPECT_EQ(run.status, 1);  // a line left out
  // Without a terminal the figure is one line, when the conversion ends.
  EXPECT_EQ(run.standardError, kBanner + "\r\n\r\n" +
                                   "\aERROR: invalid line or line number out of range #1\r\n"
                                   "converting file: 100%\r\n"
                                   "NOTE: 1 line of `src/prog.txt` was left out, the first is "
                                   "line 3 of the file: -v names each with its reason.\r\n");
  // Outputs land in the working directory under the input's base name, not beside the input in
  // `src`.
  EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram);
  EXPECT_EQ(dir.Read("prog.out"), kSampleConverted);
  EXPECT_FALSE(dir.Exists("src/prog.bas"));
}

TEST(BaspackWithoutTerminal, EmptyInputsGiveAnEmptyProgram) {
  // The byte 0x1A ends the listing, so the `10 x` behind it is not converted. The literal is split
  // because a hex escape takes every hex digit that follows, and would swallow the `10`.
  for (const std::string& input : {std::string(), std::string("\x1a"
                                                              "10 x\r\n")}) {
    ScratchDir dir;
    dir.Write("e.txt", input);
    const Finished run = Baspack(dir, {"-o", "e.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.standardError, kBanner + "\r\n\r\n");
    // The length is given because the text holds zero bytes, where a plain C string would end.
    // What remains of an empty program is the load address 0x0801, low byte first, and the zero
    // link that ends it.
    EXPECT_EQ(dir.Read("e.bas"), std::string("\x01\x08\x00\x00", 4));
    EXPECT_TRUE(dir.Exists("e.out"));
    EXPECT_EQ(dir.Read("e.out"), "");
  }
}

TEST(BaspackWithoutTerminal, OnlyTheProgramIsAskedAboutWithoutListing) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  // Without -o this file is neither asked about nor touched. A question here would find no key,
  // count as no, and spoil the status 0.
  dir.Write("prog.out", "old listing");
  const Finished run = Baspack(dir, {"prog.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram);
  EXPECT_EQ(dir.Read("prog.out"), "old listing");
}

TEST(BaspackWithoutTerminal, AFolderInTheProgramsPlaceStops) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  ::mkdir(dir.File("prog.bas").c_str(), 0777);
  const Finished directory = Baspack(dir, {"prog.txt"});
  ExpectStop(directory, 5);
  EXPECT_EQ(directory.standardError.find("exists"), std::string::npos);  // no question
}

TEST(BaspackWithoutTerminal, RefusedAccessStops) {
  ScratchDir dir;
  ::chmod(dir.path().c_str(), 0777);
  // The folder is open to all and the listing readable, so the refusal can come from `prog.bas`
  // alone. Its mode is set after it is written, as an ordinary user could not fill a read-only
  // file.
  dir.Write("prog.txt", kSampleListing);
  dir.Write("prog.bas", "read only");
  ::chmod(dir.File("prog.txt").c_str(), 0644);
  ::chmod(dir.File("prog.bas").c_str(), 0444);
  // Root passes this check whatever the mode, so it is left out of the test: the run below drops
  // to an unprivileged user.
  if (::geteuid() != 0 && ::access(dir.File("prog.bas").c_str(), W_OK) == 0) {
    GTEST_SKIP() << "this user may write read-only files";
  }
  // The `y` agrees to the overwrite, so the stop comes from the refused access and not from the
  // answer.
  const Finished run = RunWithoutTerminal(
      {{BASPACK_PATH, "prog.txt"}, "y", dir.path(), /*asUnprivilegedUser=*/true});
  ExpectStop(run, 5);
  EXPECT_EQ(dir.Read("prog.bas"), "read only");
}

// A line typed in capitals is an invalid line, trailing spaces go, and
// overlapping keywords are read from left to right as the machine reads them.
TEST(BaspackWithoutTerminal, LinesAreReadAsTheMachineReadsThem) {
  ScratchDir dir;
  dir.Write("prog.txt", "10 PRINT \"CAPS\"\r\n20 data red,blue  \r\n30 fori=1ton:cont\r\n");
  const Finished run = Baspack(dir, {"-o", "prog.txt"});
  EXPECT_EQ(run.status, 1);
  const std::string message = "\aERROR: invalid line or line number out of range #1\r\n";
  EXPECT_NE(run.standardError.find(message), std::string::npos) << run.standardError;
  EXPECT_EQ(run.standardError.find("#2"), std::string::npos) << run.standardError;
  using testing_support::Bytes;
  EXPECT_EQ(dir.Read("prog.bas"),
            Bytes({0x01, 0x08, 0x10, 0x08, 0x14, 0x00, 0x83, 0x20, 0x52, 0x45, 0x44,
                   0x2C, 0x42, 0x4C, 0x55, 0x45, 0x00, 0x1D, 0x08, 0x1E, 0x00, 0x81,
                   0x49, 0xB2, 0x31, 0xA4, 0x4E, 0x3A, 0x9A, 0x00, 0x00, 0x00}));
  // `1ton` holds both `to` and `on`; the leftmost wins, which leaves the variable N. The literal
  // is split after \xb2 so that the digit 1 does not join the escape.
  EXPECT_EQ(dir.Read("prog.out"),
            "20 \x83 RED,BLUE\r\n"
            "30 \x81I\xb2"
            "1\xa4N:\x9a\r\n");
}

// Every keyword and every abbreviation, strings, remarks and DATA items,
// against a program file derived by hand.
TEST(BaspackWithoutTerminal, EveryKeywordConvertsToTheHandMadeProgram) {
  ScratchDir dir;
  const Finished run =
      RunWithoutTerminal({{BASPACK_PATH, FIXTURES_DIR "/keywords.txt"}, "", dir.path()});
  EXPECT_EQ(run.status, 1);  // its line in capitals is left out
  EXPECT_NE(run.standardError.find("\aERROR: invalid line or line number out of range #1\r\n"),
            std::string::npos);
  // The input is read from the fixtures folder but the result is written to the scratch folder, so
  // the expected file of the same name is not overwritten.
  EXPECT_EQ(dir.Read("keywords.bas"), testing_support::ReadFile(FIXTURES_DIR "/keywords.bas"));
}

TEST(BaspackWithoutTerminal, BundledExampleConverts) {
  ScratchDir dir;
  const Finished run =
      RunWithoutTerminal({{BASPACK_PATH, "-o", EXAMPLES_DIR "/example.txt"}, "", dir.path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError.find("ERROR"), std::string::npos);
  // Only the first two bytes are compared, so the example's text may change as long as every line
  // converts.
  EXPECT_EQ(dir.Read("example.bas").substr(0, 2), "\x01\x08");
}

}  // namespace
