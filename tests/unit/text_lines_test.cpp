/*
 * Checks that TextLineReader cuts bytes into the same lines however they are split up.
 * ReadAllLines feeds the pieces in order, calls Finish once after the last, and gathers what the
 * callback reports into parallel vectors, one entry per line. The tests compare these with literal
 * expectations for line ends, Ctrl-Z and the length bound.
 */
#include "core/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace c64 {
namespace {

struct ReadResult {
  std::vector<std::string> lines;
  // 2 for CR LF, 1 for CR or LF alone, 0 when Ctrl-Z or the end of the input closes the line.
  std::vector<int> lineEnds;
  std::vector<bool> tooLong;
};

// Reads all lines of `bytes`, handed over in pieces of `pieceSize` bytes.
ReadResult ReadAllLines(const std::string& bytes, size_t pieceSize) {
  ReadResult result;
  const auto keep = [&](const TextLine& line) {
    result.lines.emplace_back(line.text);
    result.lineEnds.push_back(line.lineEndLength);
    result.tooLong.push_back(line.tooLong);
  };
  TextLineReader reader;
  for (size_t at = 0; at < bytes.size(); at += pieceSize) {
    reader.Feed(std::string_view(bytes).substr(at, pieceSize), keep);
  }
  // Needed for a last line without a line end, such as "20 b" in the first case below.
  reader.Finish(keep);
  return result;
}

TEST(TextLineReader, LineEndsAndCtrlZInAnyPieces) {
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
      {"10 a\r\x1a", {"10 a"}, {1}},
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
    // Size 1 puts CR and LF in separate Feed calls, yet they must still count as one end of length
    // 2.
    for (const size_t pieceSize : {size_t{1}, size_t{2}, size_t{3}, size_t{1000}}) {
      const ReadResult result = ReadAllLines(c.bytes, pieceSize);
      EXPECT_EQ(result.lines, c.lines) << testing::PrintToString(c.bytes) << " by " << pieceSize;
      EXPECT_EQ(result.lineEnds, c.lineEnds)
          << testing::PrintToString(c.bytes) << " by " << pieceSize;
    }
  }
}

TEST(TextLineReader, LongLinesAreReadWholeUpToTheBound) {
  const std::string longest(kLongestTextLine, 'y');
  const ReadResult result = ReadAllLines(longest + "\r\n" + longest + "z\r\n20 b", 64 * 1024);
  ASSERT_EQ(result.lines.size(), 3u);
  EXPECT_EQ(result.lines[0], longest);
  EXPECT_EQ(result.tooLong, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(result.lines[1], "");  // one byte over: not kept
  EXPECT_EQ(result.lines[2], "20 b");
  // The line over the bound still reports its CR LF, and reading goes on after it.
  EXPECT_EQ(result.lineEnds, (std::vector<int>{2, 2, 0}));
}

}  // namespace
}  // namespace c64
