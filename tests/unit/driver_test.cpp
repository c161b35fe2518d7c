// Both drivers run in memory (tests/support/run_in_memory.h), on a file
// system in memory that fails where told.
// The questions, the refusals, the overwrite and the stop are tables here;
// the tmux tests keep what only a real terminal shows.
#include "baslist/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baspack/driver.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/run_in_memory.h"
#include "tests/support/samples.h"

namespace {

using testing_support::FailingFileSystem;
using testing_support::FileOperation;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::MemoryFileSystem;
using testing_support::Ran;
using testing_support::RunInMemory;

bool Shows(const Ran& ran, const std::string& text) {
  // A substring match, so a case names only the fragment it cares about and other screen output
  // around it does not matter.
  return ran.screen.find(text) != std::string::npos;
}

// Each case starts from a fresh disk where prog.bas already holds "old", so the final bytes of
// prog.bas tell a refusal or a stop (still "old") from a replacement (the sample program).
TEST(DriversInMemory, BaspackQuestionsRefusalsAndTheStop) {
  struct Case {
    const char* what;
    std::vector<const char*> arguments;
    // Empty where the run has to end without an answer: with -f, when the input is its own output,
    // and on a wrong command line.
    std::string keys;
    FileOperation failing;
    // Zero also means that no stop is expected; otherwise the same number must come back as the
    // exit status, as 101 does for the failed write.
    uint16_t errorNumber;
    int status;
    std::string shown;
    std::string program;  // prog.bas afterwards
  };
  const std::string old = "old";
  const Case cases[] = {
      {"declined: nothing written",
       {"prog.txt"},
       "n",
       FileOperation::None,
       0,
       2,
       "File `prog.bas` exists. Shall it be overwritten (y/n)?",
       old},
      {"upper-case Y declines", {"prog.txt"}, "Y", FileOperation::None, 0, 2, "(y/n)?", old},
      {"-f replaces without asking",
       {"-f", "prog.txt"},
       "",
       FileOperation::None,
       0,
       0,
       "converting file: 100%",
       kSampleProgram},
      {"replaced",
       {"prog.txt"},
       "y",
       FileOperation::None,
       0,
       0,
       "converting file: 100%",
       kSampleProgram},
      {"the input itself",
       {"prog.bas"},
       "",
       FileOperation::None,
       0,
       2,
       "ERROR: File `prog.bas` is the input file itself!",
       old},
      {"a full disk", {"prog.txt"}, "y", FileOperation::Write, 101, 101, "(y/n)?", old},
      {"a failed rename", {"prog.txt"}, "y", FileOperation::Replace, 5, 5, "(y/n)?", old},
      {"a wrong command line",
       {"prog.txt", "-c"},
       "",
       FileOperation::None,
       0,
       2,
       "Usage:  BASPACK [-o] <FileName.Extension>",
       old},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.Put("prog.txt", kSampleListing);
    disk.Put("prog.bas", old);
    FailingFileSystem files(disk);
    files.failing = c.failing;
    files.errorNumber = c.errorNumber;
    const Ran ran = RunInMemory(baspack::Run, c.arguments, c.keys, files);
    EXPECT_EQ(ran.status, c.status) << c.what;
    EXPECT_TRUE(Shows(ran, c.shown)) << c.what << ": " << ran.screen;
    EXPECT_EQ(disk.Get("prog.bas"), c.program) << c.what;
    const bool stopped = c.errorNumber != 0;
    // rfind with position 0 can match only at the very start, so this is a prefix test. It is
    // compared with `stopped` to check both ways: a declined run with status 2 must not begin with
    // the stop message, and a full disk must.
    EXPECT_EQ(ran.standardOutput.rfind("Runtime error ", 0) == 0, stopped) << c.what;
    // The two names put on the disk above are the only ones allowed, since a replacement reuses
    // the name prog.bas.
    EXPECT_EQ(disk.Names().size(), 2u) << c.what;  // no temporary left behind
  }
}

TEST(DriversInMemory, BaslistQuestionAndTheCutProgram) {
  struct Case {
    const char* what;
    std::string program;
    std::string keys;
    int status;
    std::string listing;  // prog.txt afterwards
  };
  const Case cases[] = {
      {"declined", kSampleProgram, "n", 2, "old"},
      {"replaced", kSampleProgram, "y", 0, "10 print \"hi\"\r\n20 goto 10\r\n"},
      // The lines before a cut are rescued, then the stop reports it.
      {"cut", kSampleProgram.substr(0, kSampleProgram.size() - 3), "y", 100, "10 print \"hi\"\r\n"},
      {"no program", "\x01\x09", "y", 2, "old"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.Put("prog.prg", c.program);
    // The old listing makes the overwrite question come up, which the keys of each case answer.
    files.Put("prog.txt", "old");
    const Ran ran = RunInMemory(baslist::Run, {"prog.prg"}, c.keys, files);
    EXPECT_EQ(ran.status, c.status) << c.what;
    EXPECT_EQ(files.Get("prog.txt"), c.listing) << c.what;
  }
}

}  // namespace
