// OutputPlacement, the renames that put outputs in place, and PutInPlace over
// it, on a file system held in memory that fails where a test says: a rename
// that fails leaves every file as it was.
#include "files/put_in_place.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "stop/stop.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/fake_process.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/stop_number.h"

namespace c64 {
namespace {

using testing_support::FailingFileSystem;
using testing_support::FakeProcess;
using testing_support::FileOperation;
using testing_support::MemoryFileSystem;
using Snapshot = std::map<std::string, std::string>;

// Every name in `memory` with what it holds: temporaries and second names
// show up as names of their own.
Snapshot Everything(const MemoryFileSystem& memory) {
  Snapshot snapshot;
  for (const std::string& name : memory.Names()) snapshot[name] = memory.Get(name).value_or("");
  return snapshot;
}

using testing_support::StopNumberOf;

// Three outputs in place in the order given: NAME.out and NAME.bas replace
// old files, NAME.ref takes a new name. Should the rename of the second or
// the third fail, those made before it are taken back, the last first, and
// the stop names the failed rename: every file as before, no temporary and
// no second name left; also where the old files could not be linked aside
// and were moved aside instead. Signals are held through the renames only.
TEST(PutInPlace, ARenameFailingAtTheSecondOrThirdOutputLeavesEveryFileAsBefore) {
  struct Case {
    const char* what;
    int failingOutput;  // counted from 1 in put-in-place order
    bool refusesLinks;
  };
  const Case cases[] = {
      {"the second, a new name", 2, false},
      {"the third, after a new name", 3, false},
      {"the second, old files moved aside", 2, true},
      {"the third, old files moved aside", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memory;
    memory.Put("p.out", "old listing");
    memory.Put("p.bas", "old program");
    const Snapshot before = Everything(memory);
    FailingFileSystem files(memory);
    files.failing = FileOperation::Replace;
    files.errorNumber = kAccessDenied;
    files.callsBeforeFailing = c.failingOutput - 1;
    files.failures = 1;  // taking back is a rename too
    files.refusesLinks = c.refusesLinks;
    FakeProcess process;
    const FilePorts ports{files, process};
    const uint16_t stopped = StopNumberOf([&] {
      OutputFile listing(ports);
      OutputFile table(ports);
      OutputFile program(ports);
      listing.Create("p.out");
      table.Create("p.ref");
      program.Create("p.bas");
      listing.Write("new listing");
      table.Write("new table");
      program.Write("new program");
      PutInPlace({&listing, &table, &program});
    });
    EXPECT_EQ(stopped, kAccessDenied);
    EXPECT_EQ(Everything(memory), before);
    EXPECT_EQ(process.holds, 0);
  }
}

// The object's own steps: each output kept and replaced in turn; then either
// every rename taken back (the outputs, once gone, leave the files as they
// were) or committed (the new files alone, each rename of a replaced file
// synced, the temporaries the outputs' files).
TEST(OutputPlacement, KeptAndReplacedThenUndoneOrCommitted) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "undone");
    MemoryFileSystem memory;
    memory.Put("p.out", "old listing");
    const Snapshot before = Everything(memory);
    FailingFileSystem files(memory);
    FakeProcess process;
    const FilePorts ports{files, process};
    {
      OutputFile listing(ports);
      OutputFile program(ports);
      listing.Create("p.out");
      program.Create("p.bas");
      listing.Write("new listing");
      program.Write("new program");
      listing.Close();
      program.Close();
      OutputPlacement placement;
      placement.KeepOld(listing);
      ASSERT_EQ(placement.Replace(listing), 0);
      placement.KeepOld(program);
      ASSERT_EQ(placement.Replace(program), 0);
      // Both in place, the old listing still under a second name.
      EXPECT_EQ(memory.Get("p.out"), "new listing");
      EXPECT_EQ(memory.Get("p.bas"), "new program");
      EXPECT_EQ(memory.Names().size(), 3u);
      files.placing.clear();
      if (commit) {
        placement.Commit();
        EXPECT_TRUE(listing.TemporaryName().empty());
        EXPECT_TRUE(program.TemporaryName().empty());
        EXPECT_EQ(files.placing, std::vector<std::string>{"sync folder of p.out"});
      } else {
        placement.Undo();
        // The last first: the new name back to its temporary, then the old listing.
        EXPECT_EQ(files.placing, (std::vector<std::string>{"rename to " + program.TemporaryName(),
                                                           "rename to p.out"}));
      }
    }
    if (commit) {
      EXPECT_EQ(Everything(memory), (Snapshot{{"p.bas", "new program"}, {"p.out", "new listing"}}));
    } else {
      EXPECT_EQ(Everything(memory), before);
    }
  }
}

}  // namespace
}  // namespace c64
