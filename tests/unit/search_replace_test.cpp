/*
 * Checks the string helpers, the skip table, the search and the replacement, first on hand-picked
 * cases and then against naive reference versions on random texts. Positions count from 1, and 0
 * means not found. The random texts stay too short to reach the length limit of a replacement, so
 * only the table of cases covers that.
 */
#include "baspack/search_replace.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/reference_search.h"

namespace baspack {
namespace {

TEST(LeftAndRightChars, Counts) {
  EXPECT_EQ(LeftChars("abc", 0), "");
  EXPECT_EQ(LeftChars("abc", -1), "");
  EXPECT_EQ(LeftChars("abc", 2), "ab");
  EXPECT_EQ(LeftChars("abc", 9), "abc");
  EXPECT_EQ(RightChars("abc", 0), "");
  EXPECT_EQ(RightChars("abc", -1), "");
  EXPECT_EQ(RightChars("abc", 2), "bc");
  EXPECT_EQ(RightChars("abc", 9), "abc");
}

TEST(BuildSkipTable, DistancesFromTheLastEarlierPlace) {
  // An entry is the distance from a character's last place before the final one to the pattern's
  // end; a character with no such place gets the full length. With 4 for 'o', a search shifting by
  // the table from "gogo" in "gogoto" would jump past the match at 3.
  const SkipTable gotoTable = BuildSkipTable("goto");
  EXPECT_EQ(gotoTable['g'], 3);
  EXPECT_EQ(gotoTable['t'], 1);
  EXPECT_EQ(gotoTable['o'], 2);  // its place before the end, not the pattern's length
  EXPECT_EQ(gotoTable['x'], 4);
  const SkipTable restore = BuildSkipTable("restore");
  EXPECT_EQ(restore['r'], 1);
  EXPECT_EQ(restore['s'], 4);
  EXPECT_EQ(restore['t'], 3);
  EXPECT_EQ(restore['o'], 2);
  // The final 'e' does not count, so the one at index 1 decides: 6 - 1 = 5. For 'r' the later of
  // its two places wins: 6 - 5 = 1.
  EXPECT_EQ(restore['e'], 5);
  EXPECT_EQ(restore['z'], 7);
  const SkipTable space = BuildSkipTable(" ");
  for (const uint8_t shift : space) EXPECT_EQ(shift, 1);
}

TEST(FindFirst, LeftmostOccurrence) {
  struct Case {
    std::string_view pattern;
    std::string_view text;
    size_t position;
  };
  const Case cases[] = {
      {" ", "10 print", 3},       {"rem", "premium=1", 2},
      {"to", "goto", 3},          {"goto", "goto", 1},
      {"then", "if a then b", 6}, {"restore", "10 restore", 4},
      {"restore", "rre", 0},      {"goto", "gogoto", 3},
      {"data", "dadata", 3},      {"then", "screen=1024", 0},
      {"open", "screen=1024", 0}, {"data", "if attack>0 then 100", 0},
      {"rem", "seem", 0},         {"for", "poor", 0},
      {"goto", "toto", 0},        {"step", "beep", 0},
      {"len", "green", 0},        {"fre", "current", 0},
      {"restore", "current", 0},  {"sys", "yys", 0},
      {"abbab", "aaaaabbaba", 5}, {"x", "", 0},
      {"aab", "aaab", 2},         {"abcab", "abcabcab", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFirst(c.pattern, c.text), c.position) << c.pattern << " in " << c.text;
  }
}

TEST(ReplaceAll, LeftToRightWithoutOverlapOrRescan) {
  struct Case {
    std::string_view pattern;
    std::string_view replacement;
    std::string text;
    std::string result;
  };
  // "aabb" keeps the "ab" that closes up around the removed one, since output is not searched
  // again. Growth stops at 255 bytes, even inside a replacement: 200 'x' would make 400 'y', and
  // the 128th pair is cut in half. A text already longer than that is held to its own length
  // instead.
  const Case cases[] = {
      {" ", "", "for i = 1 to 10", "fori=1to10"},
      {" ", "", std::string(255, ' '), ""},
      {"aa", "b", "aaa", "ba"},
      {"a", "aa", "aaa", "aaaaaa"},
      {"ab", "", "aabb", "ab"},
      {"print", "\x99", "print print", "\x99 \x99"},
      {"x", "yy", std::string(200, 'x'), std::string(255, 'y')},
      {"q", "z", "no match", "no match"},
      {"q", "z", "", ""},
      {"x", "yy", std::string(300, 'x'), std::string(300, 'y')},  // never cut below its length
      {"ab", "c", "xabyabz", "xcycz"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ReplaceAll(c.pattern, c.replacement, text);
    EXPECT_EQ(text, c.result) << c.pattern << " in " << c.text;
  }
}

using testing_support::NaiveFind;
using testing_support::NaiveReplace;

// The length may be 0 and includes maxLength. The alphabet must not be empty, or size() - 1 wraps
// round to a huge index.
std::string RandomText(std::mt19937& random, size_t maxLength, std::string_view alphabet) {
  std::uniform_int_distribution<size_t> length(0, maxLength);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string text(length(random), ' ');
  for (char& c : text) c = alphabet[pick(random)];
  return text;
}

TEST(SearchProperties, AgreeWithNaiveReferencesOnRandomInputs) {
  std::mt19937 random(20261222);
  // Few letters make matches, near misses and overlaps frequent, which random text over a wide
  // alphabet would seldom give.
  for (const std::string_view alphabet : {"ab", "abc", "ab \"", "gotrems "}) {
    for (int round = 0; round < 20000; ++round) {
      std::string pattern = RandomText(random, 7, alphabet);
      if (pattern.empty()) pattern = "a";
      const std::string text = RandomText(random, 60, alphabet);
      ASSERT_EQ(FindFirst(pattern, text), NaiveFind(pattern, text)) << pattern << " in " << text;
      // No alphabet above holds 'x' or 'y', so inserted text never matches by itself; an empty
      // replacement can still join its two sides into a new match. At most 60 * 3 = 180 bytes
      // result.
      const std::string replacement = RandomText(random, 3, "xy");
      std::string replaced = text;
      ReplaceAll(pattern, replacement, replaced);
      ASSERT_EQ(replaced, NaiveReplace(pattern, replacement, text))
          << pattern << " by " << replacement << " in " << text;
    }
  }
}

}  // namespace
}  // namespace baspack
