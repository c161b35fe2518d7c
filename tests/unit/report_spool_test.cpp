#include "run/report_spool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/temporaries.h"
#include "stop/stop.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/fake_process.h"
#include "tests/support/memory_file_system.h"

namespace c64 {
namespace {

using testing_support::FailingFileSystem;
using testing_support::FakeProcess;
using testing_support::FileOperation;
using testing_support::MemoryFileSystem;

// The names a fatal signal would remove now.
std::vector<std::string> NotedTemporaries() {
  static std::vector<std::string>* removed = nullptr;
  std::vector<std::string> names;
  removed = &names;
  RemoveTemporariesFromSignal([](const char* name) noexcept { removed->emplace_back(name); });
  return names;
}

// A report of `lines` lines of different lengths, and the same appended to `spool`.
std::string AppendLines(ReportSpool& spool, int lines) {
  std::string report;
  for (int i = 0; i < lines; ++i) {
    const std::string line = "games/prog.txt:" + std::to_string(i + 1) + ": " +
                             std::string(static_cast<size_t>(i % 97), 'r') + "\n";
    spool.Append(line);
    report += line;
  }
  return report;
}

TEST(ReportSpool, ComesOutWholeAndInOrderWithoutAFileLeftBehind) {
  // A small report stays in memory; a long one goes into a file that loses
  // its name as soon as it is open, and is gone with the spool.
  for (const int lines : {0, 3, 100'000}) {
    SCOPED_TRACE(lines);
    MemoryFileSystem memory;
    memory.PutFolder("games");
    memory.Put("games/prog.txt", "10 x\r\n");
    const std::vector<std::string> before = memory.Names();
    FakeProcess process;
    std::string report;
    {
      ReportSpool spool({memory, process}, "games/prog.bas");
      report = AppendLines(spool, lines);
      EXPECT_EQ(spool.Empty(), lines == 0);
      EXPECT_EQ(memory.Names(), before);
      EXPECT_EQ(NotedTemporaries(), std::vector<std::string>{});
      EXPECT_EQ(spool.CopyToStandardOutput(), 0);
    }
    if (lines == 100'000) {
      EXPECT_GT(report.size(), 8 * ReportSpool::kHeld);
    }
    EXPECT_EQ(process.standardOutput, report);
    EXPECT_EQ(process.holds, 0);
    EXPECT_EQ(memory.Names(), before);
  }
}

TEST(ReportSpool, AFailureEndsTheRunOrTheReportWithItsErrorNumber) {
  struct Case {
    FileOperation failing;
    uint16_t errorNumber;
    bool duringTheRun;  // the stop at an Append; else the copy's result
  };
  const Case cases[] = {
      {FileOperation::CreateTemporaryBeside, 5, true},
      {FileOperation::OpenForReading, 2, true},
      {FileOperation::Write, 101, true},
      {FileOperation::Read, 162, false},
      {FileOperation::None, 101, false},  // standard output is full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errorNumber);
    MemoryFileSystem memory;
    FailingFileSystem failing(memory);
    failing.failing = c.failing;
    failing.errorNumber = c.errorNumber;
    FakeProcess process;
    process.outputError = c.failing == FileOperation::None ? c.errorNumber : 0;
    uint16_t stopped = 0;
    {
      ReportSpool spool({failing, process}, "prog.bas");
      try {
        AppendLines(spool, 10'000);
      } catch (const Stop& stop) {
        stopped = stop.errorNumber;
      }
      EXPECT_EQ(stopped, c.duringTheRun ? c.errorNumber : 0);
      if (!c.duringTheRun) {
        EXPECT_EQ(spool.CopyToStandardOutput(), c.errorNumber);
      }
    }
    EXPECT_EQ(memory.Names(), std::vector<std::string>{});
    EXPECT_EQ(NotedTemporaries(), std::vector<std::string>{});
    EXPECT_EQ(process.holds, 0);
  }
}

}  // namespace
}  // namespace c64
