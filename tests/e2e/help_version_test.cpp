// --help and --version, as a first and only argument, answer on standard
// output and touch nothing else; anywhere else they are file names.
#include <dirent.h>
#include <gtest/gtest.h>

#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::Finished;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;

// Counts the directory entries whose names don't start with a dot. That drops "." and "..", which
// readdir also returns, so an empty folder gives 0; a hidden file would go uncounted too.
size_t FilesIn(const ScratchDir& dir) {
  size_t count = 0;
  DIR* folder = ::opendir(dir.path().c_str());
  while (const dirent* entry = ::readdir(folder)) count += entry->d_name[0] != '.';
  ::closedir(folder);
  return count;
}

// Runs both programs with each spelling of the request and compares the whole answer byte for
// byte, so a change to either usage text has to be repeated here. "-h" must give the same text as
// "--help".
TEST(HelpAndVersion, AnswerOnStandardOutputAlone) {
  const std::string baspackUsage =
      "Usage:  BASPACK [-o] [-c] [-s] [-u] [-v] [-f] [-k ALG] [-d IMAGE] <FileName.Extension>\n\n"
      "Creates a c64 file <FileName>.bas plus an additional <FileName>.out if -o\n"
      "specified\n"
      "\n"
      "  -o         also write <FileName>.out, the accepted lines as converted\n"
      "  -c         read control codes by name ({clr}) and skip comment lines (;)\n"
      "  -s         keep the spaces of each line where the machine keeps them\n"
      "  -u         the listing is in capitals (10 PRINT \"HELLO\"), as magazines printed them\n"
      "  -v         after the run, the reason for every line left out, on standard output\n"
      "  -f         replace existing outputs without asking\n"
      "  -k ALG     check the magazine's line codes: 64er 64er3 ahoy1 ahoy2 ahoy3 compute\n"
      "  -d IMAGE   also put the program on the disk image IMAGE (.d64, .d71, .d81), made if missing\n"
      "  --help     show this text\n"
      "  --version  show the version\n";
  const std::string baslistUsage =
      "Usage:  BasList [-c] [-s] [-u] [-f] [-k ALG] <FileName.Extension>\n\n"
      "Creates an ASCII-file <FileName>.txt from a c64 basic file\n"
      "\n"
      "  -c         write control codes by name ({clr}): <FileName>.txt is plain ASCII\n"
      "  -s         list each line as the machine's LIST does, with the program's spaces\n"
      "  -u         write the listing in capitals (10 PRINT \"HELLO\")\n"
      "  -f         replace existing outputs without asking\n"
      "  -k ALG     write the magazine's line codes: 64er 64er3 compute at the line ends,\n"
      "             ahoy1 ahoy2 ahoy3 into <FileName>.ref\n"
      "  --help     show this text\n"
      "  --version  show the version\n";
  struct Case {
    const char* program;
    const char* argument;
    std::string standardOutput;
  };
  // BASPACK_RELEASE is joined to its neighbours at compile time, so it has to be defined as a
  // string literal. Both programs are expected to report the same release.
  const Case cases[] = {
      {BASPACK_PATH, "--help", baspackUsage},
      {BASPACK_PATH, "-h", baspackUsage},
      {BASPACK_PATH, "--version", "BASPACK V1.0 (release " BASPACK_RELEASE ")\n"},
      {BASLIST_PATH, "--help", baslistUsage},
      {BASLIST_PATH, "-h", baslistUsage},
      {BASLIST_PATH, "--version", "BasList V1.0 (release " BASPACK_RELEASE ")\n"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case lets the count below speak for that one run: a file left by an
    // earlier case can't be mistaken for its output.
    ScratchDir dir;
    const Finished run = RunWithoutTerminal({{c.program, c.argument}, "", dir.path()});
    EXPECT_EQ(run.status, 0) << c.argument;
    EXPECT_EQ(run.standardOutput, c.standardOutput) << c.argument;
    EXPECT_EQ(run.standardError, "") << c.argument;  // no banner, no console
    EXPECT_EQ(FilesIn(dir), 0u) << c.argument;
  }
}

// Covers the two ways an argument stops being a request: spelled with a path in front, or placed
// after another option.
TEST(HelpAndVersion, ElsewhereTheyAreFileNames) {
  ScratchDir dir;
  dir.Write("--help", testing_support::kSampleListing);
  // The "./" makes the argument differ from "--help" while still naming the file just written, so
  // the listing is packed and its output keeps the odd name: "--help.bas".
  const Finished asFile = RunWithoutTerminal({{BASPACK_PATH, "./--help"}, "", dir.path()});
  EXPECT_EQ(asFile.status, 0);
  EXPECT_EQ(dir.Read("--help.bas"), testing_support::kSampleProgram);

  // "--version" comes second here, after "-o", so it is looked up as a file. The folder holds none
  // of that name, hence the error and an empty standard output instead of the version.
  const Finished afterOption =
      RunWithoutTerminal({{BASPACK_PATH, "-o", "--version"}, "", dir.path()});
  EXPECT_EQ(afterOption.status, 2);
  EXPECT_NE(afterOption.standardError.find("ERROR: File `--version` not in current directory!"),
            std::string::npos);
  EXPECT_EQ(afterOption.standardOutput, "");
}

// A closed standard output is the null device, as for every other run, but
// the answer never arrived there: no success.
TEST(HelpAndVersion, AClosedStandardOutputIsNoSuccess) {
  ScratchDir dir;
  for (const char* argument : {"--help", "--version"}) {
    // The shell is needed to close descriptor 1 (">&-") before the program starts. With "exec" the
    // program replaces the shell, so the status checked is the program's own.
    const Finished run = RunWithoutTerminal(
        {{"/bin/sh", "-c", std::string("exec ") + BASPACK_PATH + " " + argument + " >&-"},
         "",
         dir.path()});
    // A different status from the 101 expected below for a failed write, so the two cases must
    // stay distinguishable.
    EXPECT_EQ(run.status, 162) << argument;
    EXPECT_EQ(run.standardError, "") << argument;
  }
}

TEST(HelpAndVersion, AFailedWriteIsNoSuccess) {
  ScratchDir dir;
  // /dev/full opens normally but fails writes with "no space left". With buffered output such an
  // error may surface only at the flush, so checking the print calls alone could miss it.
  const Finished run = RunWithoutTerminal(
      {{"/bin/sh", "-c", std::string("exec ") + BASPACK_PATH + " --help >/dev/full"},
       "",
       dir.path()});
  EXPECT_EQ(run.status, 101);
}

}  // namespace
