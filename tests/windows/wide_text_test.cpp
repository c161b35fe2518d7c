/*
 * Checks the conversion between UTF-16 names and the program's narrow text, which is UTF-8
 * extended to carry lone surrogates. Well-formed text and unpaired surrogates must survive the
 * round trip, while malformed bytes turn into U+FFFD. The last test covers the variant that writes
 * into a buffer of fixed size.
 */
#include "platform/windows/wide_text.h"

#include <gtest/gtest.h>

namespace c64::windows {
namespace {

TEST(WideText, CharactersOfEveryLengthGoBothWays) {
  const std::pair<std::wstring, std::string> cases[] = {
      {L"", ""},
      {L"SPIEL.TXT", "SPIEL.TXT"},
      {L"Spiel_B\u00e4r.prg", "Spiel_B\xc3\xa4r.prg"},
      {L"\u20ac", "\xe2\x82\xac"},
      {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xf0\x9f\x98\x80"},  // U+1F600
      {std::wstring(1, wchar_t(0xFFFD)), "\xef\xbf\xbd"},
  };
  for (const auto& [wide, narrow] : cases) {
    EXPECT_EQ(NarrowFromWide(wide), narrow);
    EXPECT_EQ(WideFromNarrow(narrow), wide);
  }
}

TEST(WideText, UnpairedSurrogatesComeBackAsTheyWere) {
  const std::wstring names[] = {
      {L'a', wchar_t(0xD800), L'b'},       // a high one alone
      {wchar_t(0xDC00), L'x'},             // a low one first
      {wchar_t(0xDBFF)},                   // a high one at the end
      {wchar_t(0xDC00), wchar_t(0xD800)},  // the wrong order
  };
  for (const std::wstring& name : names) {
    const std::string narrow = NarrowFromWide(name);
    EXPECT_EQ(WideFromNarrow(narrow), name);
  }
  // The surrogate is encoded by the ordinary three-byte pattern, which strict UTF-8 forbids:
  // 0xD800 gives ED A0 80.
  EXPECT_EQ(NarrowFromWide(std::wstring{wchar_t(0xD800)}), "\xed\xa0\x80");
}

TEST(WideText, BytesThatAreNoCharacterBecomeOneReplacementEach) {
  const std::pair<std::string, std::wstring> cases[] = {
      {"a\x80z", L"a\uFFFDz"},
      {"\xc3", L"\uFFFD"},                                // cut short at the end
      {"\xc3(", L"\uFFFD("},                              // no continuation byte
      {"\xc0\xaf", L"\uFFFD\uFFFD"},                      // an overlong '/'
      {"\xe0\x80\xaf", L"\uFFFD\uFFFD\uFFFD"},            // an overlong '/' in three bytes
      {"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xff\xfe", L"\uFFFD\uFFFD"},
  };
  for (const auto& [narrow, wide] : cases) EXPECT_EQ(WideFromNarrow(narrow), wide) << narrow;
}

TEST(WideText, IntoAFixedBufferOnlyWhatFits) {
  wchar_t buffer[4];
  EXPECT_TRUE(
      WideFromNarrowInto("a\xc3\xa4"
                         "b",
                         buffer, 4));
  EXPECT_EQ(std::wstring(buffer), L"a\u00e4b");
  EXPECT_FALSE(WideFromNarrowInto("abcd", buffer, 4));
  EXPECT_EQ(std::wstring(buffer), L"abc");
}

}  // namespace
}  // namespace c64::windows
