/*
 * Runs the file-name, number-reading, number-writing, rounding and percentage helpers of one
 * header against fixed results. The tests are independent of each other. That header is included
 * first, so it has to compile without help from an earlier include.
 */
#include "common/names_numbers.h"

#include <gtest/gtest.h>

namespace c64 {
namespace {

// The extension is split off before the name is shortened, so "verylongname.bas" keeps ".bas"
// although its name loses four letters. A name that starts with its dot, as ".txt", is all
// extension.
TEST(SplitFileName, SplitsDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  };
  const Case cases[] = {
      {"D:\\PROGS\\GAME.TXT", "D:\\PROGS\\", "GAME", ".TXT"},
      {"game", "", "game", ""},
      {"a.b.c", "", "a", ".b.c"},
      {"verylongname.bas", "", "verylong", ".bas"},
      {"archive.text", "", "archive", ".tex"},
      {"d:x", "d:", "x", ""},
      {"old.dir\\prog", "old.dir\\", "prog", ""},
      {".txt", "", "", ".txt"},
      {"games/demo.prg", "games/", "demo", ".prg"},
      {"/home/user/old.dir/prog", "/home/user/old.dir/", "prog", ""},
      {"dir/", "dir/", "", ""},
  };
  for (const Case& c : cases) {
    const FileNameParts parts = SplitFileName(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(SplitFileName, CutsTheDirectoryTo67) {
  const std::string directory = std::string(70, 'd') + "/";
  EXPECT_EQ(SplitFileName(directory + "x.txt").directory, directory.substr(0, 67));
  EXPECT_EQ(SplitFileName(directory + "x.txt").name, "x");
}

// Blanks may lead but not follow: "   7" is 7, while "7 " fails at position 2. An empty text fails
// at 1, one past its end, and a failed row expects the value 0.
TEST(TextToNumber, ValuesAndErrorPositions) {
  struct Case {
    const char* text;
    int32_t value;
    size_t errorPosition;
  };
  const Case cases[] = {
      {"10", 10, 0},
      {"+10", 10, 0},
      {"$A", 10, 0},
      {"$a", 10, 0},
      {"   7", 7, 0},
      {"7 ", 0, 2},
      {"", 0, 1},
      {"   ", 0, 4},
      {"-", 0, 2},
      {"$", 0, 2},
      {"+$", 0, 3},
      {"2147483647", 2147483647, 0},
      {"2147483648", 0, 10},
      {"-2147483648", 0, 11},
      {"-2147483647", -2147483647, 0},
      {"$FFFFFFFF", -1, 0},
      {"$80000000", INT32_MIN, 0},
      {"$000000001", 1, 0},
      {"$100000000", 0, 10},
      {"1e3", 0, 2},
      {"-5", -5, 0},
      {"010", 10, 0},
      {"$G", 0, 2},
      {"1-", 0, 2},
  };
  for (const Case& c : cases) {
    const ParsedNumber parsed = TextToNumber(c.text);
    EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(parsed.errorPosition, c.errorPosition) << '"' << c.text << '"';
  }
}

TEST(NumberToText, DigitsWithoutPadding) {
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(-12), "-12");
  EXPECT_EQ(NumberToText(65535), "65535");
}

// A tie moves away from zero on either side, 12.5 to 13 and -2.5 to -3; anything short of a half
// goes to the nearer number, so 2.4999 stays 2.
TEST(RoundHalfAwayFromZero, Table) {
  const std::pair<double, int32_t> cases[] = {{12.5, 13}, {0.5, 1},   {-2.5, -3}, {99.5, 100},
                                              {0.49, 0},  {62.5, 63}, {-0.4, 0},  {2.4999, 2}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfAwayFromZero(value), expected);
}

// 10 of 16 is 62.5 per cent, a tie that must give 63, so cutting off the fraction would fail here,
// as it would for 998 of 1000.
TEST(ProgressPercent, NeverDividesByZeroAndNeverPasses100) {
  EXPECT_EQ(ProgressPercent(0, 0), 100);
  EXPECT_EQ(ProgressPercent(8, 10), 80);
  EXPECT_EQ(ProgressPercent(10, 16), 63);
  EXPECT_EQ(ProgressPercent(998, 1000), 100);
  EXPECT_EQ(ProgressPercent(12, 10), 100);
  EXPECT_EQ(ProgressPercent(1, 3), 33);
}

}  // namespace
}  // namespace c64
