#include "common/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "common/stop.h"
#include "common/system_calls.h"
#include "tests/support/scratch_dir.h"

namespace c64 {
namespace {

using testing_support::ScratchDir;

struct ReadResult {
  std::vector<std::string> lines;
  std::vector<int> lineEnds;
};

ReadResult ReadAllLines(const std::string& bytes) {
  ScratchDir dir;
  dir.Write("in.txt", bytes);
  InputFile input;
  EXPECT_EQ(input.TrialOpen(dir.File("in.txt")), 0);
  ReadResult result;
  while (!input.AtTextEnd()) {
    std::string line;
    result.lineEnds.push_back(input.ReadLine(line));
    result.lines.push_back(line);
  }
  return result;
}

TEST(ReadLine, LineEndsAndCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<int> lineEnds;
  };
  const Case cases[] = {
      {"10 a\r\n20 b", {"10 a", "20 b"}, {2, 0}},
      {"10 a\r20 b\r", {"10 a", "20 b"}, {1, 1}},
      {"10 a\n20 b\n", {"10 a", "20 b"}, {1, 1}},
      {"10 a\r\n\x1a"
       "20 b\r\n",
       {"10 a"},
       {2}},
      {"10 a\x1a", {"10 a"}, {0}},
      {"", {}, {}},
      {"\x1a", {}, {}},
      {"\r\n", {""}, {2}},
      {"10 a\r\n\r\n", {"10 a", ""}, {2, 2}},
      {"10 a\n\r20 b", {"10 a", "", "20 b"}, {1, 1, 0}},
      {std::string("1\0"
                   "2\r\n",
                   5),
       {std::string("1\0"
                    "2",
                    3)},
       {2}},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadAllLines(c.bytes);
    EXPECT_EQ(result.lines, c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(result.lineEnds, c.lineEnds) << testing::PrintToString(c.bytes);
  }
}

TEST(ReadLine, LongLinesAreReadWhole) {
  const std::string longLine(300, 'x');
  const ReadResult result = ReadAllLines(longLine + "\r\n20 b");
  EXPECT_EQ(result.lines, (std::vector<std::string>{longLine, "20 b"}));
  // Across the input buffer's edge, and a CR LF split by it.
  const std::string huge(64 * 1024 - 1, 'y');
  const ReadResult split = ReadAllLines(huge + "\r\n" + huge + huge + "\r\nz");
  EXPECT_EQ(split.lines, (std::vector<std::string>{huge, huge + huge, "z"}));
  EXPECT_EQ(split.lineEnds, (std::vector<int>{2, 2, 0}));
}

TEST(InputFile, BytesSizePositionAndReadingPastTheEnd) {
  ScratchDir dir;
  dir.Write("p.bas", std::string("\x01\x08", 2));
  InputFile input;
  input.Open(dir.File("p.bas"));
  EXPECT_EQ(input.Size(), 2u);
  EXPECT_EQ(input.ReadByte(), 0x01);
  EXPECT_EQ(input.Position(), 1u);
  EXPECT_EQ(input.ReadByte(), 0x08);
  try {
    input.ReadByte();
    FAIL() << "no stop";
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.errorNumber, kReadPastEnd);
  }
  input.Restart();
  EXPECT_EQ(input.Position(), 0u);
  EXPECT_EQ(input.ReadByte(), 0x01);
}

TEST(InputFile, TrialOpenErrorNumbers) {
  ScratchDir dir;
  dir.Write("file", "x");
  ::mkdir(dir.File("folder").c_str(), 0777);
  InputFile input;
  EXPECT_EQ(input.TrialOpen(dir.File("missing")), kFileNotFound);
  EXPECT_EQ(input.TrialOpen(dir.File("nodir/missing")), kPathNotFound);
  EXPECT_EQ(input.TrialOpen(dir.File("file/below")), kPathNotFound);
  EXPECT_EQ(input.TrialOpen(dir.File("folder")), kAccessDenied);
  EXPECT_EQ(input.TrialOpen(dir.File("file")), 0);
  EXPECT_TRUE(input.IsSameFile(dir.File("file")));
  EXPECT_TRUE(input.IsSameFile(dir.File("folder/../file")));
  EXPECT_FALSE(input.IsSameFile(dir.File("folder")));
}

TEST(OutputExists, FilesCountDirectoriesDoNot) {
  ScratchDir dir;
  dir.Write("file", "x");
  ::mkdir(dir.File("folder").c_str(), 0777);
  EXPECT_TRUE(OutputExists(dir.File("file")));
  EXPECT_FALSE(OutputExists(dir.File("folder")));
  EXPECT_FALSE(OutputExists(dir.File("missing")));
}

TEST(OutputFile, WritesTextAndBytesThroughItsBuffer) {
  ScratchDir dir;
  {
    OutputFile out;
    out.Create(dir.File("o"));
    out.Write("10 a");
    out.WriteLineEnd();
    out.WriteByte(0);
    out.Close();
  }
  EXPECT_EQ(dir.Read("o"), std::string("10 a\r\n\0", 7));
  {
    OutputFile unclosed;  // a stop leaves files unclosed: the bytes still arrive
    unclosed.Create(dir.File("o"));
    unclosed.Write("kept");
  }
  EXPECT_EQ(dir.Read("o"), "kept");
}

// Replaces one system call for the length of a test.
class FailingCall : public testing::Test {
 protected:
  ~FailingCall() override { Sys() = RealSystemCalls(); }
};

uint16_t StopNumberOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Stop& stop) {
    return stop.errorNumber;
  }
  return 0;
}

TEST_F(FailingCall, WriteErrorsBecomeErrorNumbers) {
  struct Case {
    int err;
    uint16_t errorNumber;
  };
  static int failWith = 0;
  const Case cases[] = {{ENOSPC, kDiskFull},    {EDQUOT, kDiskFull},     {EFBIG, kDiskFull},
                        {EIO, kGeneralFailure}, {EACCES, kAccessDenied}, {0, kDiskFull}};
  ScratchDir dir;
  for (const Case& c : cases) {
    failWith = c.err;
    Sys().write = [](int, const void*, size_t) -> ssize_t {
      if (failWith == 0) return 0;  // nothing written at all
      errno = failWith;
      return -1;
    };
    OutputFile out;
    out.Create(dir.File("o"));
    out.Write("x");
    EXPECT_EQ(StopNumberOf([&] { out.Close(); }), c.errorNumber) << c.err;
    Sys() = RealSystemCalls();
  }
}

TEST_F(FailingCall, OpenAndReadErrorsBecomeErrorNumbers) {
  ScratchDir dir;
  dir.Write("in", "data");
  static int failWith = 0;
  Sys().open = [](const char*, int, mode_t) -> int {
    errno = failWith;
    return -1;
  };
  const std::pair<int, uint16_t> openCases[] = {
      {EACCES, kAccessDenied}, {EMFILE, kTooManyOpenFiles}, {ENFILE, kTooManyOpenFiles},
      {EROFS, kAccessDenied},  {ENOTDIR, kPathNotFound},    {EIO, kGeneralFailure}};
  for (const auto& [err, errorNumber] : openCases) {
    failWith = err;
    OutputFile out;
    EXPECT_EQ(StopNumberOf([&] { out.Create(dir.File("o")); }), errorNumber) << err;
    InputFile in;
    EXPECT_EQ(in.TrialOpen(dir.File("in")), errorNumber) << err;
  }
  Sys() = RealSystemCalls();

  InputFile in;
  in.Open(dir.File("in"));
  Sys().read = [](int, void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(StopNumberOf([&] { in.ReadByte(); }), kGeneralFailure);
}

TEST(StopMessage, ThreeDigitsAndTheCallSite) {
  EXPECT_EQ(StopMessage({5, {0x1A2B, 0x42}}), "Runtime error 005 at 1A2B:0042.\r\n");
  EXPECT_EQ(StopMessage({101, {0, 0xFFFF}}), "Runtime error 101 at 0000:FFFF.\r\n");
}

TEST(StopMessage, CallSiteIsStableAndNamesTheLine) {
  const auto here = SourcePlace::Here();
  const CallSite site = CallSiteOf(here);
  EXPECT_EQ(site.line, here.line);
  EXPECT_EQ(site.line, __LINE__ - 3);
  EXPECT_EQ(CallSiteOf(here).file, site.file);
}

}  // namespace
}  // namespace c64
