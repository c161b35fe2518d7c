/*
 * Checks the helpers that cut file names, decode UTF-8, read numbers, split a line at a space and
 * round figures, mostly by tables of inputs and exact results. The tests share no state and need
 * no order. The loops use EXPECT, which records a failure and goes on, so one run reports the
 * failing rows together.
 */
#include <gtest/gtest.h>

#include "core/file_names.h"
#include "core/numbers.h"
#include "core/utf8.h"

namespace c64 {
namespace {

// The directory ends with the last slash, backslash or colon, and the extension starts at the
// first dot after it, so the dot in "old.dir\prog" does not count. The name is then cut to 8 and
// the extension to 4 with its dot: "archive.text" gives ".tex".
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

// In a name that is valid UTF-8 the cuts fall between characters; in any
// other name they count bytes.
TEST(SplitFileName, CutsAfterWholeCharactersInUtf8Names) {
  struct Case {
    const char* path;
    const char* name;
    const char* extension;
  };
  // The first name is cut to 8 characters in 9 bytes; a cut at 8 bytes would leave half of its
  // last character. A \x escape takes in every hex digit that follows, so a new row with such a
  // digit or letter there needs a split literal.
  const Case cases[] = {
      {"Spiel_B\xc3\xa4r.prg", "Spiel_B\xc3\xa4", ".prg"},  // a two-byte character 8th
      {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9fxy.txt",
       "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", ".txt"},
      {"abcdefg\xe2\x82\xac.txt", "abcdefg\xe2\x82\xac", ".txt"},   // three bytes
      {"abcdefg\xf0\x9f\x98\x80z", "abcdefg\xf0\x9f\x98\x80", ""},  // four bytes
      {"x.\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", "x", ".\xc3\xa4\xc3\xb6\xc3\xbc"},
      {"d\xc3\xa4/abcdefghij", "abcdefgh", ""},
      // A name part that is not UTF-8: bytes, whatever they look like.
      {"Spiel_B\xe4r.prg", "Spiel_B\xe4", ".prg"},
      {"Spiel_B\xc3\xa4r\xff.prg", "Spiel_B\xc3", ".prg"},
      // Only the name part decides: a folder or an extension that is not
      // UTF-8 leaves a UTF-8 name whole.
      {"\xff/Spiel_B\xc3\xa4r.prg", "Spiel_B\xc3\xa4", ".prg"},
      {"Spiel_B\xc3\xa4r.\xff", "Spiel_B\xc3\xa4", ".\xff"},
      {"abcdefg\xc0\x80.txt", "abcdefg\xc0", ".txt"},          // overlong NUL
      {"abcdefg\xed\xa0\x80.txt", "abcdefg\xed", ".txt"},      // a surrogate
      {"abcdefg\xf4\x90\x80\x80.txt", "abcdefg\xf4", ".txt"},  // past U+10FFFF
      {"abcdefg\xe2\x82", "abcdefg\xe2", ""},                  // cut short
  };
  for (const Case& c : cases) {
    const FileNameParts parts = SplitFileName(c.path);
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

// The directory is 71 bytes long, so the cut to 67 drops its closing slash too. The name must
// still come out as "x", split off at the slash of the whole path.
TEST(SplitFileName, CutsTheDirectoryTo67) {
  const std::string directory = std::string(70, 'd') + "/";
  EXPECT_EQ(SplitFileName(directory + "x.txt").directory, directory.substr(0, 67));
  EXPECT_EQ(SplitFileName(directory + "x.txt").name, "x");
}

// The names, the cursor model and the cleaning of names for the screen all
// read UTF-8 through this one decoder.
TEST(Utf8SequenceAt, TakesWholeValidSequencesOnly) {
  struct Case {
    std::string_view bytes;
    // 0 says that no valid sequence starts the text, and the code point is then 0 as well. Bytes
    // behind the first sequence are not counted: the row with an x after two bytes gives 2.
    size_t length;
    uint32_t codePoint;
  };
  const Case cases[] = {
      {"A", 1, 0x41},
      {"\x7f", 1, 0x7F},
      {"\xc3\xa4x", 2, 0xE4},
      {"\xe2\x82\xac", 3, 0x20AC},
      {"\xf0\x9f\x98\x80", 4, 0x1F600},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"", 0, 0},
      {"\x80", 0, 0},              // a continuation alone
      {"\xc0\x80", 0, 0},          // overlong
      {"\xe0\x9f\xbf", 0, 0},      // overlong
      {"\xed\xa0\x80", 0, 0},      // a surrogate
      {"\xf4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xf5\x80\x80\x80", 0, 0},
      {"\xe2\x82", 0, 0},      // cut short
      {"\xe2\x28\xa1", 0, 0},  // broken
  };
  for (const Case& c : cases) {
    const Utf8Sequence sequence = Utf8SequenceAt(c.bytes);
    EXPECT_EQ(sequence.length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(sequence.codePoint, c.codePoint) << testing::PrintToString(c.bytes);
  }
  // 0xC2 is the lowest valid lead byte, since 0xC0 and 0xC1 could only start overlong forms. The
  // answer 0 covers both plain ASCII and bytes that cannot lead, so it does not tell them apart.
  EXPECT_EQ(Utf8ContinuationsAfter(0xC2), 1);
  EXPECT_EQ(Utf8ContinuationsAfter(0xED), 2);
  EXPECT_EQ(Utf8ContinuationsAfter(0xF4), 3);
  EXPECT_EQ(Utf8ContinuationsAfter(0xC1), 0);
  EXPECT_EQ(Utf8ContinuationsAfter(0x41), 0);
}

TEST(TextToNumber, ValuesAndErrorPositions) {
  struct Case {
    const char* text;
    int32_t value;
    // 0 means success; otherwise the position, counted from 1, of the offending character, or one
    // past the end when digits are missing, as 3 for "+$". The value is 0 on an error, so only
    // this field tells an error from a real zero.
    size_t errorPosition;
  };
  // Decimals stop at 2147483647 on both sides of zero, so "-2147483648" fails at its last digit,
  // position 11. Hex fills the 32 bits as they stand, so "$FFFFFFFF" is -1, and leading zeros do
  // not count towards its eight digits.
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

// Just one space is used up, so "10  x" leaves " x" on the right. Without a space the whole text
// goes right and the left stays empty. The mode changes only the left part, hence one expected
// right for both.
TEST(SplitAtFirstSpace, BothModes) {
  struct Case {
    std::string_view text;
    std::string_view keepLeft;
    std::string_view dropLeft;
    std::string_view right;
  };
  const Case cases[] = {
      {"10 poke a,1", "10 ", "10", "poke a,1"},
      {"10  x", "10 ", "10", " x"},
      {"10", "", "", "10"},
      {"", "", "", ""},
      {" 10 x", " ", "", "10 x"},
      {"10 ", "10 ", "10", ""},
  };
  for (const Case& c : cases) {
    const SplitText keep = SplitAtFirstSpace(c.text, SpaceMode::KeepSpace);
    const SplitText drop = SplitAtFirstSpace(c.text, SpaceMode::DropSpace);
    EXPECT_EQ(keep.left, c.keepLeft) << c.text;
    EXPECT_EQ(drop.left, c.dropLeft) << c.text;
    EXPECT_EQ(keep.right, c.right) << c.text;
    EXPECT_EQ(drop.right, c.right) << c.text;
  }
}

// The halves here are exact in binary, so they are true ties: -2.5 goes to -3, not to -2.
TEST(RoundHalfAwayFromZero, Table) {
  const std::pair<double, int32_t> cases[] = {{12.5, 13}, {0.5, 1},   {-2.5, -3}, {99.5, 100},
                                              {0.49, 0},  {62.5, 63}, {-0.4, 0},  {2.4999, 2}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfAwayFromZero(value), expected);
}

// The part comes first, the total second. A total of 0 counts as done, 12 of 10 is held at 100,
// and 998 of 1000, 99.8 per cent, already rounds to 100 before the end.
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
