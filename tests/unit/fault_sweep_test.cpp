// A sweep of faults by countdown: each run of a driver in memory fails the
// N-th call it makes of the file system, for N = 1, 2, ... until a run makes
// fewer calls than N. Whichever call fails, the outputs are as they were or
// as the run without a fault made them, all together; the input stays; no
// temporary and no second name of an old file is left behind; and the exit
// status is the stop's error number, or 0 when the run got past the fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "baslist/driver.h"
#include "baspack/driver.h"
#include "core/d64/disk_image.h"
#include "ports/run_ports.h"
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

// What the failing call gives: an error no code of the programs raises of
// its own (DOS's "CRC error in data"), so that a status of 154 is the fault
// itself coming through.
constexpr uint16_t kFault = 154;
// Far more calls than any of these runs makes: a sweep that gets here does
// not end.
constexpr int kMostCalls = 2000;

using Program = int (*)(int, const char* const*, const c64::RunPorts&);

struct Sweep {
  const char* what;  // the test's name: letters, digits and underscores
  Program program;
  std::vector<const char*> arguments;
  std::string keys;
  std::map<std::string, std::string> inputs;  // left as they are
  // Each output's old bytes; none for a name that is new.
  std::map<std::string, std::optional<std::string>> outputs;
  bool withoutLinks = false;  // links refused: an old file moves aside instead
};

void PrintTo(const Sweep& sweep, std::ostream* out) {
  *out << sweep.what;
}

std::string ImageWithOther() {
  return c64::d64::PutFile(c64::d64::FormatImage("DISK", "00"), "OTHER", kSampleProgram).image;
}

std::vector<Sweep> Sweeps() {
  const std::string old = "old";
  return {
      {"baspack",
       baspack::Run,
       {"prog.txt"},
       "y",
       {{"prog.txt", kSampleListing}},
       {{"prog.bas", old}}},
      {"baspack_o",
       baspack::Run,
       {"-f", "-o", "prog.txt"},
       "",
       {{"prog.txt", kSampleListing}},
       {{"prog.out", old}, {"prog.bas", old}}},
      {"baspack_o_without_links",
       baspack::Run,
       {"-f", "-o", "prog.txt"},
       "",
       {{"prog.txt", kSampleListing}},
       {{"prog.out", old}, {"prog.bas", old}},
       true},
      {"baspack_d_with_an_image",
       baspack::Run,
       {"-f", "-d", "disk.d64", "prog.txt"},
       "",
       {{"prog.txt", kSampleListing}},
       {{"prog.bas", std::nullopt}, {"disk.d64", ImageWithOther()}}},
      {"baslist",
       baslist::Run,
       {"prog.prg"},
       "y",
       {{"prog.prg", kSampleProgram}},
       {{"prog.txt", old}}},
      {"baslist_k_ahoy1",
       baslist::Run,
       {"-f", "-k", "ahoy1", "prog.prg"},
       "",
       {{"prog.prg", kSampleProgram}},
       {{"prog.ref", old}, {"prog.txt", std::nullopt}}},
  };
}

MemoryFileSystem Disk(const Sweep& sweep) {
  MemoryFileSystem disk;
  for (const auto& [name, bytes] : sweep.inputs) disk.Put(name, bytes);
  for (const auto& [name, bytes] : sweep.outputs) {
    if (bytes) disk.Put(name, *bytes);
  }
  return disk;
}

// The names that must be there: the inputs and the outputs as they are.
std::vector<std::string> NamesOf(const Sweep& sweep,
                                 const std::map<std::string, std::optional<std::string>>& outputs) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : sweep.inputs) names.push_back(name);
  for (const auto& [name, bytes] : outputs) {
    if (bytes) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::optional<std::string>> OutputsOn(const Sweep& sweep,
                                                            const MemoryFileSystem& disk) {
  std::map<std::string, std::optional<std::string>> found;
  for (const auto& [name, bytes] : sweep.outputs) found[name] = disk.Get(name);
  return found;
}

class FaultSweep : public ::testing::TestWithParam<Sweep> {};

TEST_P(FaultSweep, EveryCallOfTheFileSystemFailsOnce) {
  const Sweep& sweep = GetParam();
  // The run without a fault gives the new outputs and the calls to sweep.
  MemoryFileSystem cleanDisk = Disk(sweep);
  FailingFileSystem clean(cleanDisk);
  clean.refusesLinks = sweep.withoutLinks;
  const Ran cleanRun = RunInMemory(sweep.program, sweep.arguments, sweep.keys, clean);
  ASSERT_EQ(cleanRun.status, 0) << cleanRun.screen;
  const auto renewed = OutputsOn(sweep, cleanDisk);
  for (const auto& [name, bytes] : renewed) {
    ASSERT_TRUE(bytes.has_value()) << name;
    ASSERT_NE(bytes, sweep.outputs.at(name)) << name;
  }
  const std::vector<std::string> oldNames = NamesOf(sweep, sweep.outputs);
  const std::vector<std::string> newNames = NamesOf(sweep, renewed);
  ASSERT_EQ(cleanDisk.Names(), newNames);

  int call = 1;
  for (; call <= kMostCalls; ++call) {
    SCOPED_TRACE("call " + std::to_string(call) + " failing");
    MemoryFileSystem disk = Disk(sweep);
    FailingFileSystem files(disk);
    files.failingCall = call;
    files.errorNumber = kFault;
    files.refusesLinks = sweep.withoutLinks;
    const Ran ran = RunInMemory(sweep.program, sweep.arguments, sweep.keys, files);
    const auto outputs = OutputsOn(sweep, disk);
    if (files.failed == FileOperation::None) {
      // The countdown passed every call: the run without a fault again.
      EXPECT_EQ(ran.status, 0);
      EXPECT_EQ(outputs, renewed);
      EXPECT_EQ(disk.Names(), newNames);
      break;
    }
    for (const auto& [name, bytes] : sweep.inputs) EXPECT_EQ(disk.Get(name), bytes) << name;
    // The outputs go together: all as they were, or all renewed.
    const bool renewedAll = outputs == renewed;
    EXPECT_TRUE(renewedAll || outputs == sweep.outputs) << ran.screen;
    // A name that could not be removed stays; nothing else is left.
    std::vector<std::string> names = renewedAll ? newNames : oldNames;
    if (files.failed == FileOperation::Remove) names.push_back(files.failedName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(disk.Names(), names);
    EXPECT_EQ(ran.signalsHeld, 0);
    if (ran.status == kFault) {
      EXPECT_EQ(ran.standardOutput.rfind("Runtime error 154 at ", 0), 0u) << ran.standardOutput;
    } else if (ran.status == 0) {
      // Got past the fault (a link refused, a folder not synced): all done.
      EXPECT_TRUE(renewedAll);
    } else {
      // An input that cannot be opened is missing to the user: its open or
      // its status failed, the first two calls.
      EXPECT_EQ(ran.status, 2);
      EXPECT_LE(call, 2);
      EXPECT_NE(ran.screen.find("` not in current directory!"), std::string::npos) << ran.screen;
    }
  }
  ASSERT_LE(call, kMostCalls) << "the sweep does not end";
  EXPECT_EQ(call - 1, clean.calls);
  RecordProperty("calls", call - 1);
}

// An output declined at its question stays as it was, whichever call fails:
// one whose status cannot be read is still asked about, not taken as new.
TEST(FaultSweepDeclined, TheOldOutputStaysWhateverCallFails) {
  for (const auto& [program, input, output] :
       {std::tuple{Program(baspack::Run), "prog.txt", "prog.bas"},
        std::tuple{Program(baslist::Run), "prog.prg", "prog.txt"}}) {
    SCOPED_TRACE(input);
    const std::string inputBytes =
        std::string_view(input).ends_with(".txt") ? kSampleListing : kSampleProgram;
    int call = 1;
    for (; call <= kMostCalls; ++call) {
      SCOPED_TRACE("call " + std::to_string(call) + " failing");
      MemoryFileSystem disk;
      disk.Put(input, inputBytes);
      disk.Put(output, "old");
      FailingFileSystem files(disk);
      files.failingCall = call;
      files.errorNumber = kFault;
      const Ran ran = RunInMemory(program, {input}, "n", files);
      EXPECT_EQ(disk.Get(output), "old");
      EXPECT_EQ(disk.Names().size(), 2u);
      EXPECT_TRUE(ran.status == 2 || ran.status == kFault) << ran.status;
      if (files.failed == FileOperation::None) break;
    }
    ASSERT_LE(call, kMostCalls) << "the sweep does not end";
  }
}

INSTANTIATE_TEST_SUITE_P(EachProgramAndOutput, FaultSweep, ::testing::ValuesIn(Sweeps()),
                         [](const auto& each) { return std::string(each.param.what); });

}  // namespace
