#include "files/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "files/temporaries.h"
#include "platform/posix/file_system.h"
#include "ports/process.h"
#include "stop/stop.h"
#include "tests/support/failing_file_system.h"
#include "tests/support/fake_process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/stop_number.h"

namespace c64 {
namespace {

using testing_support::FailingFileSystem;
using testing_support::FileEntry;
using testing_support::FileOperation;
using testing_support::LinkEntry;
using testing_support::ScratchDir;
using Snapshot = std::map<std::string, std::string>;

// The files over `files` and the system's own process: signals are really
// held while outputs go in place.
FilePorts On(FileSystem& files) {
  return {files, SystemProcess()};
}

using testing_support::StopNumberOf;

TEST(InputFile, PiecesSizeAndPosition) {
  ScratchDir dir;
  const std::string bytes = std::string(64 * 1024, 'x') + "yz";
  dir.Write("p.bas", bytes);
  InputFile input(On(SystemFileSystem()));
  input.Open(dir.File("p.bas"));
  EXPECT_EQ(input.Size(), bytes.size());
  std::string read;
  for (std::string_view piece; !(piece = input.ReadSome()).empty();) {
    read += piece;
    EXPECT_EQ(input.Position(), read.size());
  }
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(input.ReadSome().empty());
  EXPECT_TRUE(input.SizeKnown());
}

// Bytes handed back are read again, in pieces of at most a buffer full, then
// the rest of the file; the position counts them once. A pipe's size is unknown.
TEST(InputFile, BytesHandedBackAreReadAgain) {
  ScratchDir dir;
  const std::string bytes = std::string(150 * 1024, 'x') + "rest";
  dir.Write("p.bas", bytes);
  InputFile input(On(SystemFileSystem()));
  input.Open(dir.File("p.bas"));
  std::string taken;
  while (taken.size() < 130 * 1024) taken += input.ReadSome();
  input.PutBack(taken);
  EXPECT_EQ(input.Position(), 0u);
  std::string read;
  for (std::string_view piece; !(piece = input.ReadSome()).empty();) {
    EXPECT_LE(piece.size(), 64u * 1024);
    read += piece;
    EXPECT_EQ(input.Position(), read.size());
  }
  EXPECT_EQ(read, bytes);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  InputFile pipe(On(SystemFileSystem()));
  pipe.Open("/dev/fd/" + std::to_string(ends[0]));
  EXPECT_FALSE(pipe.SizeKnown());
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST(InputFile, TrialOpenErrorNumbers) {
  ScratchDir dir;
  dir.Write("file", "x");
  ::mkdir(dir.File("folder").c_str(), 0777);
  InputFile input(On(SystemFileSystem()));
  EXPECT_EQ(input.TrialOpen(dir.File("missing")), kFileNotFound);
  EXPECT_EQ(input.TrialOpen(dir.File("nodir/missing")), kPathNotFound);
  EXPECT_EQ(input.TrialOpen(dir.File("file/below")), kPathNotFound);
  EXPECT_EQ(input.TrialOpen(dir.File("folder")), kAccessDenied);
  EXPECT_EQ(input.TrialOpen(dir.File("file")), 0);
  EXPECT_TRUE(input.IsSameFile(dir.File("file")));
  EXPECT_TRUE(input.IsSameFile(dir.File("folder/../file")));
  EXPECT_FALSE(input.IsSameFile(dir.File("folder")));
}

// A signal that interrupts a read lets it go on; after the break key it ends
// the run.
TEST(InputFile, AnInterruptedReadGoesOnUnlessTheBreakKeyWasPressed) {
  ScratchDir dir;
  dir.Write("in", "data");
  FailingFileSystem files(SystemFileSystem());
  files.failing = FileOperation::Read;
  files.errorNumber = kInterrupted;
  files.failures = 2;
  testing_support::FakeProcess process;
  InputFile input(FilePorts{files, process});
  input.Open(dir.File("in"));
  EXPECT_EQ(input.ReadSome(), "data");

  files.failures = 1;
  input.Open(dir.File("in"));
  process.breakRequested = true;
  EXPECT_THROW(input.ReadSome(), BreakKey);
}

TEST(InputFile, FailuresOfThePortBecomeStopsAndTrialOpenNumbers) {
  ScratchDir dir;
  dir.Write("in", "data");
  FailingFileSystem files(SystemFileSystem());
  files.failing = FileOperation::OpenForReading;
  files.errorNumber = kTooManyOpenFiles;
  InputFile input(On(files));
  EXPECT_EQ(input.TrialOpen(dir.File("in")), kTooManyOpenFiles);
  EXPECT_EQ(StopNumberOf([&] { input.Open(dir.File("in")); }), kTooManyOpenFiles);

  files.failing = FileOperation::Read;
  files.errorNumber = kGeneralFailure;
  input.Open(dir.File("in"));
  EXPECT_EQ(StopNumberOf([&] { input.ReadSome(); }), kGeneralFailure);
}

TEST(OutputExists, FilesAndLinksToThemCountFoldersAndDanglingLinksDoNot) {
  ScratchDir dir;
  dir.Write("file", "x");
  ::mkdir(dir.File("folder").c_str(), 0777);
  ::symlink("file", dir.File("to-file").c_str());
  ::symlink("folder", dir.File("to-folder").c_str());
  ::symlink("nowhere", dir.File("dangling").c_str());
  EXPECT_TRUE(OutputExists(dir.File("file"), SystemFileSystem()));
  EXPECT_TRUE(OutputExists(dir.File("to-file"), SystemFileSystem()));
  EXPECT_TRUE(OutputExists("/dev/null", SystemFileSystem()));
  EXPECT_FALSE(OutputExists(dir.File("folder"), SystemFileSystem()));
  EXPECT_FALSE(OutputExists(dir.File("to-folder"), SystemFileSystem()));
  EXPECT_FALSE(OutputExists(dir.File("dangling"), SystemFileSystem()));
  EXPECT_FALSE(OutputExists(dir.File("missing"), SystemFileSystem()));
}

TEST(OutputFile, WritesATemporaryBesideItsNameAndPutsItInPlaceAtTheEnd) {
  ScratchDir dir;
  dir.Write("o", "old");
  ::chmod(dir.File("o").c_str(), 0640);
  OutputFile out(On(SystemFileSystem()));
  out.Create(dir.File("o"));
  out.Write("10 a");
  out.Write(std::string_view("\r\n\0", 3));
  // Until the end only the temporary, named after its output, has the bytes.
  ASSERT_EQ(out.TemporaryName().rfind(dir.File("o."), 0), 0u) << out.TemporaryName();
  EXPECT_EQ(out.TemporaryName().size(), dir.File("o.").size() + 6);
  EXPECT_EQ(dir.Read("o"), "old");
  PutInPlace({&out});
  EXPECT_EQ(dir.Snapshot(), (Snapshot{{"o", FileEntry(std::string("10 a\r\n\0", 7), 0640)}}));
}

TEST(OutputFile, ANewFileGetsTheModeOfNewFiles) {
  ScratchDir dir;
  const mode_t saved = ::umask(027);
  {
    OutputFile out(On(SystemFileSystem()));
    out.Create(dir.File("n"));
    out.Write("x");
    PutInPlace({&out});
  }
  ::umask(saved);
  EXPECT_EQ(dir.Snapshot(), (Snapshot{{"n", FileEntry("x", 0640)}}));
}

// The stop, the break key and every other way out before PutInPlace leave
// each file as it was and no temporary behind.
TEST(OutputFile, AnOutputNotPutInPlaceLeavesNothing) {
  ScratchDir dir;
  dir.Write("old", "old");
  {
    OutputFile replacing(On(SystemFileSystem()));
    replacing.Create(dir.File("old"));
    replacing.Write("new");
    OutputFile fresh(On(SystemFileSystem()));
    fresh.Create(dir.File("fresh"));
    fresh.Write(std::string(100 * 1024, 'x'));  // part of it is in the temporary
  }
  EXPECT_EQ(dir.Snapshot(), (Snapshot{{"old", FileEntry("old")}}));
}

TEST(OutputFile, WhatANameLeadsToDecidesWhereItIsWritten) {
  ScratchDir dir;
  ::mkdir(dir.File("work").c_str(), 0777);
  ::mkdir(dir.File("other").c_str(), 0777);
  dir.Write("other/real", "old");
  ::symlink("../other/real", dir.File("work/to-file").c_str());
  ::symlink("../other/created", dir.File("work/dangling").c_str());
  ::symlink("../other", dir.File("work/to-folder").c_str());
  ::symlink("/dev/null", dir.File("work/to-device").c_str());
  const Snapshot before = dir.Snapshot();

  for (const char* name : {"work/to-file", "work/dangling", "work/to-device"}) {
    OutputFile out(On(SystemFileSystem()));
    out.Create(dir.File(name));
    out.Write("new");
    EXPECT_EQ(out.TemporaryName().empty(), std::string(name) == "work/to-device") << name;
    PutInPlace({&out});
  }
  Snapshot after = before;
  after["other/real"] = FileEntry("new");     // the link's target, in its own folder
  after["work/dangling"] = FileEntry("new");  // the name itself, in the current folder
  EXPECT_EQ(dir.Snapshot(), after);

  for (const char* name : {"work/to-folder", "other"}) {
    OutputFile out(On(SystemFileSystem()));
    EXPECT_EQ(StopNumberOf([&] { out.Create(dir.File(name)); }), kAccessDenied) << name;
  }
  EXPECT_EQ(dir.Snapshot(), after);
}

TEST(OutputFile, AFileTheUserMayNotWriteIsNotReplaced) {
  ScratchDir dir;
  dir.Write("ro", "read only");
  FailingFileSystem files(SystemFileSystem());
  files.failing = FileOperation::CheckWritable;
  files.errorNumber = kAccessDenied;
  OutputFile out(On(files));
  EXPECT_EQ(StopNumberOf([&] { out.Create(dir.File("ro")); }), kAccessDenied);
  EXPECT_EQ(dir.Snapshot(), (Snapshot{{"ro", FileEntry("read only")}}));
}

// A failure at any step stops with the port's error number, and the old file
// and the folder are as they were.
TEST(OutputFile, AFailureAtAnyStepLeavesTheOldFile) {
  struct Case {
    FileOperation operation;
    uint16_t errorNumber;
  };
  const Case cases[] = {
      {FileOperation::StatusOfName, kGeneralFailure},
      {FileOperation::CreateTemporaryBeside, kAccessDenied},
      {FileOperation::Write, kDiskFull},
      {FileOperation::Close, kDiskFull},
      {FileOperation::Replace, kAccessDenied},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.Write("o", "old");
    FailingFileSystem files(SystemFileSystem());
    files.failing = c.operation;
    files.errorNumber = c.errorNumber;
    const uint16_t stopped = StopNumberOf([&] {
      OutputFile out(On(files));
      out.Create(dir.File("o"));
      out.Write("new");
      PutInPlace({&out});
    });
    EXPECT_EQ(stopped, c.errorNumber) << static_cast<int>(c.operation);
    EXPECT_EQ(dir.Snapshot(), (Snapshot{{"o", FileEntry("old")}})) << static_cast<int>(c.operation);
  }
}

TEST(OutputFile, AWriteThatTakesNothingIsAFullDisk) {
  ScratchDir dir;
  FailingFileSystem files(SystemFileSystem());
  files.writesNothing = true;
  OutputFile out(On(files));
  out.Create(dir.File("o"));
  out.Write("x");
  EXPECT_EQ(StopNumberOf([&] { PutInPlace({&out}); }), kDiskFull);
}

TEST(OutputFile, TheBreakKeyDuringAWriteEndsTheRunAndLeavesNothing) {
  ScratchDir dir;
  FailingFileSystem files(SystemFileSystem());
  files.failing = FileOperation::Write;
  files.errorNumber = kInterrupted;
  testing_support::FakeProcess process;
  process.breakRequested = true;
  EXPECT_THROW(
      {
        OutputFile out(FilePorts{files, process});
        out.Create(dir.File("o"));
        out.Write("x");
        PutInPlace({&out});
      },
      BreakKey);
  EXPECT_TRUE(dir.Snapshot().empty());
}

// Outputs go in place in the order given (NAME.out before NAME.bas). When
// the second rename fails, the first is taken back: the folder is as it was,
// an old NAME.out included, and no temporary or second name is left, also
// where the old NAME.out could not be linked aside and was moved aside
// instead. Where the file system cannot link the old file aside, the outputs
// still go in place.
TEST(PutInPlace, ASecondRenameThatFailsTakesTheFirstBack) {
  struct Case {
    const char* what;
    bool oldListing;        // p.out exists before
    FileOperation failing;  // besides the rename of p.bas when failingRename
    bool failingRename;
    bool refusesLinks = false;
  };
  const Case cases[] = {
      {"an old listing comes back", true, FileOperation::None, true},
      {"a new listing goes again", false, FileOperation::None, true},
      {"without links: both in place", true, FileOperation::LinkBeside, false},
      {"the link refused: the old listing, moved aside, comes back", true, FileOperation::None,
       true, true},
      {"the link refused: both in place", true, FileOperation::None, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("p.bas", "old program");
    if (c.oldListing) dir.Write("p.out", "old listing");
    const Snapshot before = dir.Snapshot();
    FailingFileSystem files(SystemFileSystem());
    files.failing = c.failingRename ? FileOperation::Replace : c.failing;
    files.errorNumber = c.failingRename ? kAccessDenied : kGeneralFailure;
    files.callsBeforeFailing = c.failingRename ? 1 : 0;
    files.failures = 1;  // taking back is a rename too
    files.refusesLinks = c.refusesLinks;
    const uint16_t stopped = StopNumberOf([&] {
      OutputFile listing(On(files));
      OutputFile unused(On(files));
      OutputFile program(On(files));
      listing.Create(dir.File("p.out"));
      program.Create(dir.File("p.bas"));
      listing.Write("listing");
      program.Write("program");
      PutInPlace({&listing, &unused, &program});
    });
    if (c.failingRename) {
      EXPECT_EQ(stopped, kAccessDenied);
      EXPECT_EQ(dir.Snapshot(), before);
    } else {
      EXPECT_EQ(stopped, 0);
      EXPECT_EQ(dir.Snapshot(),
                (Snapshot{{"p.bas", FileEntry("program")}, {"p.out", FileEntry("listing")}}));
    }
  }
}

// What reaches the disk before a rename: each temporary that replaces a
// file is synced before it is closed, the folder after the renames, and two
// outputs are renamed under the folder's lock. A new name costs no sync.
TEST(PutInPlace, ReplacedFilesAreSyncedBeforeTheirRenames) {
  struct Case {
    const char* what;
    std::vector<std::string> existing;  // of p.out and p.bas
    bool withListing;
    std::vector<std::string> placing;  // "@" stands for the folder
  };
  const Case cases[] = {
      {"both replaced",
       {"p.out", "p.bas"},
       true,
       {"sync @p.out", "close @p.out", "sync @p.bas", "close @p.bas", "lock", "rename to @p.out",
        "rename to @p.bas", "sync folder of @p.out", "sync folder of @p.bas", "unlock"}},
      {"both new",
       {},
       true,
       {"close @p.out", "close @p.bas", "lock", "rename to @p.out", "rename to @p.bas", "unlock"}},
      {"one replaced, one new",
       {"p.bas"},
       true,
       {"close @p.out", "sync @p.bas", "close @p.bas", "lock", "rename to @p.out",
        "rename to @p.bas", "sync folder of @p.bas", "unlock"}},
      {"one output alone: no lock",
       {"p.bas"},
       false,
       {"sync @p.bas", "close @p.bas", "rename to @p.bas", "sync folder of @p.bas"}},
      {"a new name alone: nothing but the rename", {}, false, {"close @p.bas", "rename to @p.bas"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const std::string& name : c.existing) dir.Write(name, "old");
    FailingFileSystem files(SystemFileSystem());
    {
      OutputFile listing(On(files));
      OutputFile program(On(files));
      if (c.withListing) listing.Create(dir.File("p.out"));
      program.Create(dir.File("p.bas"));
      PutInPlace({&listing, &program});
    }
    std::vector<std::string> expected;
    for (std::string step : c.placing) {
      if (const size_t at = step.find('@'); at != std::string::npos)
        step.replace(at, 1, dir.File(""));
      expected.push_back(step);
    }
    EXPECT_EQ(files.placing, expected);
  }
}

// A late output (the disk image) is made once the locks are taken, from what
// is there then; each folder of the outputs is locked once, however named.
TEST(PutInPlace, ALateOutputIsMadeUnderTheLockOfEachFolder) {
  for (const std::string late : {"d.d64", "./sub/../d.d64", "sub/d.d64"}) {
    SCOPED_TRACE(late);
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
    FailingFileSystem files(SystemFileSystem());
    const FilePorts ports = On(files);
    OutputFile program(ports);
    OutputFile image(ports);
    program.Create(dir.File("p.bas"));
    const LateOutput made{ports, dir.File(late), [&] {
                            files.placing.push_back("made");
                            image.Create(dir.File(late));
                            image.Write("image");
                          }};
    PutInPlace({&program, &image}, &made);
    const bool twoFolders = late == "sub/d.d64";
    std::vector<std::string> expected = {"close " + dir.File("p.bas"), "lock"};
    if (twoFolders) expected.push_back("lock");
    expected.insert(expected.end(),
                    {"made", "close " + dir.File(late), "rename to " + dir.File("p.bas"),
                     "rename to " + dir.File(late), "unlock"});
    if (twoFolders) expected.push_back("unlock");
    EXPECT_EQ(files.placing, expected);
    EXPECT_EQ(dir.Read(late), "image");
  }
}

// A sync that fails (a full disk found at writeback, an I/O error) is the
// stop before anything is renamed.
TEST(PutInPlace, ASyncThatFailsReplacesNothing) {
  for (const uint16_t error : {uint16_t{kDiskFull}, uint16_t{kGeneralFailure}}) {
    ScratchDir dir;
    dir.Write("p.bas", "old program");
    dir.Write("p.out", "old listing");
    const Snapshot before = dir.Snapshot();
    FailingFileSystem files(SystemFileSystem());
    files.failing = FileOperation::Sync;
    files.errorNumber = error;
    files.callsBeforeFailing = 1;  // the second output's
    EXPECT_EQ(StopNumberOf([&] {
                OutputFile listing(On(files));
                OutputFile program(On(files));
                listing.Create(dir.File("p.out"));
                program.Create(dir.File("p.bas"));
                listing.Write("listing");
                program.Write("program");
                PutInPlace({&listing, &program});
              }),
              error);
    EXPECT_TRUE(files.replaced.empty());
    EXPECT_EQ(dir.Snapshot(), before);
  }
}

TEST(RemoveTemporariesFromSignal, RemovesEveryTemporaryStillWaiting) {
  ScratchDir dir;
  dir.Write("kept", "old");
  testing_support::FakeProcess process;
  const FilePorts ports{SystemFileSystem(), process};
  OutputFile first(ports);
  OutputFile second(ports);
  OutputFile done(ports);
  first.Create(dir.File("kept"));
  second.Create(dir.File("new"));
  done.Create(dir.File("done"));
  PutInPlace({&done});
  EXPECT_EQ(dir.Snapshot().size(), 4u);  // kept, done and two temporaries
  EXPECT_EQ(process.holds, 0);
  // What a fatal signal's handler does with the cleanup the files handed down.
  ASSERT_NE(process.cleanup, nullptr);
  process.cleanup(&posix::RemoveFileFromSignal);
  EXPECT_EQ(dir.Snapshot(), (Snapshot{{"kept", FileEntry("old")}, {"done", FileEntry("")}}));
}

TEST(StopMessage, ThreeDigitsAndTheCallSite) {
  EXPECT_EQ(StopMessage({5, {0x1A2B, 0x42}}), "Runtime error 005 at 1A2B:0042.\r\n");
  EXPECT_EQ(StopMessage({101, {0, 0xFFFF}}), "Runtime error 101 at 0000:FFFF.\r\n");
}

TEST(StopMessage, CallSiteIsStableAndNamesTheLine) {
  const auto here = std::source_location::current();
  const CallSite site = CallSiteOf(here);
  EXPECT_EQ(site.line, here.line());
  EXPECT_EQ(site.line, __LINE__ - 3);
  EXPECT_EQ(CallSiteOf(here).file, site.file);
}

}  // namespace
}  // namespace c64
