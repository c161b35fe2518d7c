/*
 * Checks the keyword table against rules it must keep, then the two letter mappings against fixed
 * pairs and against each other. The table is reached by code minus 0x80, while the lookup
 * functions take the raw byte and must also answer for bytes that are no keyword. The last test
 * chains both mappings over all 256 byte values, so a change to one direction that the other does
 * not follow shows there.
 */
#include "core/keyword_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace c64 {
namespace {

TEST(KeywordTable, OneEntryPerCodeWithItsMarkers) {
  const auto withoutAbbreviation =
      std::count_if(kKeywordTable.begin(), kKeywordTable.end(),
                    [](const Keyword& k) { return k.abbreviation == kNoAbbreviation; });
  EXPECT_EQ(withoutAbbreviation, 23);
  // Index 0x2C, since the table starts at code 0x80.
  EXPECT_EQ(kKeywordTable[0xAC - 0x80].keyword, "*");  // the operator, not the marker
  // The table holds an entry at 0xCC although IsKeywordCode rejects that byte, so a code must be
  // tested before it is used as an index.
  EXPECT_EQ(kKeywordTable[0xCC - 0x80].keyword, " ");
  // Every abbreviation but "?" is the keyword's first letters, the next one in
  // upper case (and the parenthesis of tab( and spc().
  for (const Keyword& k : kKeywordTable) {
    if (k.abbreviation == kNoAbbreviation || k.abbreviation == "?") continue;
    const bool parenthesis = k.abbreviation.back() == '(';
    // For `gO` this takes `go` from `goto`; for an abbreviation ending in a parenthesis that
    // character is left out here and put back below, after the last letter is raised.
    std::string expected(k.keyword.substr(0, k.abbreviation.size() - (parenthesis ? 1 : 0)));
    expected.back() = static_cast<char>(expected.back() - 0x20);
    if (parenthesis) expected += '(';
    EXPECT_EQ(k.abbreviation, expected) << k.keyword;
  }
}

TEST(KeywordTable, CodesAndListingTexts) {
  const std::pair<uint8_t, bool> codes[] = {{0x7F, false}, {0x80, true},  {0xCB, true},
                                            {0xCC, false}, {0xFF, false}, {0x00, false}};
  for (const auto& [byte, isCode] : codes) EXPECT_EQ(IsKeywordCode(byte), isCode) << int(byte);

  const std::pair<uint8_t, std::string_view> texts[] = {
      {0x00, ""},     {0x7F, ""},       {0xCC, ""},      {0xFF, ""},       {0xA4, " to "},
      {0x8F, "rem"},  {0x99, "print "}, {0x85, "input"}, {0xA7, " then "}, {0xCB, "go"},
      {0x81, "for "}, {0x83, "data"},   {0xB0, " or "},
  };
  for (const auto& [byte, text] : texts) EXPECT_EQ(KeywordListingText(byte), text) << int(byte);
}

TEST(LetterMapping, ListingToProgram) {
  std::string text = "azAZ@[`{09 \x80\x99\xCC\xFF";
  MapLettersToProgram(text);
  EXPECT_EQ(text, "\x41\x5A\xC1\xDA@[`{09 \x80\x99\xCC\xFF");
  std::string empty;
  MapLettersToProgram(empty);
  EXPECT_EQ(empty, "");
}

TEST(LetterMapping, ProgramToListing) {
  const std::pair<uint8_t, uint8_t> cases[] = {
      {0x41, 0x61}, {0x5A, 0x7A}, {0xC1, 0x41}, {0xDA, 0x5A}, {0x40, 0x40}, {0x5B, 0x5B},
      {0xC0, 0xC0}, {0xDB, 0xDB}, {0x61, 0x61}, {0xCB, 0x4B}, {0xCC, 0x4C}, {0xFF, 0xFF},
  };
  for (const auto& [from, to] : cases) EXPECT_EQ(MapLetterToText(from), to) << int(from);
}

TEST(LetterMapping, LettersComeBackFromAProgram) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    // 0x41 and 0x61 both become text 0x61, which goes back as 0x41, so 0x61 is lost.
    const uint8_t back = MapLetterToProgram(MapLetterToText(b));
    // Only the program bytes 0x61 to 0x7A do not survive a trip to text.
    EXPECT_EQ(back == b, byte < 0x61 || byte > 0x7A) << byte;
  }
}

}  // namespace
}  // namespace c64
