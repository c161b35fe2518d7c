/*
 * These tests check the parts of the console that work on plain values and need no terminal:
 * cursor tracking, character widths, key sequences, the cursor report and the display of file
 * names. The cursor tests feed bytes to a CursorModel and compare two things, the bytes it hands
 * to its ScreenSink and the position it believes the cursor has. The other tests call one function
 * per table row and compare its result. Every test builds its own model, so no state passes from
 * one test to the next.
 */
#include <gtest/gtest.h>

#include "console/cursor_model.h"
#include "console/cursor_query.h"
#include "console/key_sequences.h"
#include "console/names_shown.h"

namespace c64 {
namespace {

// What a terminal that defers the wrap receives from the model.
class SentBytes final : public ScreenSink {
 public:
  // The three overrides append to one string, so the result shows the order of text, row ends and
  // cursor moves as well as their content.
  void Text(char byte) override { bytes += byte; }
  void EndWrappedRow() override { bytes += "\r\n"; }
  // The escape sequence takes the row first, while the arguments come column first: MoveTo(1, 25)
  // gives "\x1b[25;1H".
  void MoveTo(int column, int row) override {
    bytes += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  std::string bytes;
};

// Feeds text to a model and returns what the terminal receives when the
// text is flushed.
std::string Feed(CursorModel& model, std::string_view text) {
  // The sink is new for each call, so the result holds only the bytes of this text, while the
  // model keeps its position from one call to the next.
  SentBytes out;
  // The model takes one byte at a time, so a UTF-8 character arrives in pieces and the model has
  // to remember the unfinished part. The cast keeps bytes from 0x80 up positive where char is
  // signed.
  for (const char c : text) model.Put(static_cast<uint8_t>(c), out);
  // A row end that is still held back after a full row comes out only here or with later text.
  // Without this call the tests of full rows would miss the final "\r\n".
  model.SendRowEnd(out);
  return out.bytes;
}

TEST(CursorModel, FullRowThenLineEndLeavesAnEmptyRow) {
  // The arguments are the window's columns and rows, then the cursor's starting column and row: 80
  // by 25, column 1 of row 5.
  CursorModel model(80, 25, 1, 5);
  const std::string sent = Feed(model, std::string(80, 'x'));
  EXPECT_EQ(sent, std::string(80, 'x') + "\r\n");  // the wrap is made explicit
  EXPECT_EQ(model.Row(), 6);
  EXPECT_EQ(model.Column(), 1);
  // The cursor already stands at column 1 of row 6, so this line end moves on to row 7 and row 6
  // stays empty. If the full row's wrap were still pending in the terminal, the two could merge
  // into one.
  Feed(model, "\r\n");
  EXPECT_EQ(model.Row(), 7);
}

TEST(CursorModel, LineEndOnTheLastRowScrolls) {
  CursorModel model(80, 25, 10, 25);
  EXPECT_EQ(Feed(model, "\r\n"), "\r\n");
  EXPECT_EQ(model.Row(), 25);
  // The 80 characters fill row 25 from column 1. The row end after them scrolls, so the row number
  // stays 25 and only the column returns to 1.
  Feed(model, std::string(80, 'x'));
  EXPECT_EQ(model.Row(), 25);
  EXPECT_EQ(model.Column(), 1);
}

TEST(CursorModel, ControlBytesMoveAsTheConsoleDoes) {
  struct Case {
    uint8_t column;
    std::string bytes;
    std::string sent;
    uint8_t columnAfter;
    uint8_t rowAfter;
  };
  // The column after each case counts what the screen shows, not the bytes fed. "\x1b[2J" from
  // column 1 shows as the four characters "?[2J" and ends in column 5; the six bytes of the three
  // UTF-8 characters end in column 4.
  const Case cases[] = {
      {5, "a\ab", "a\ab", 7, 3},       // the bell leaves no mark
      {1, "\b", "", 1, 3},             // BS in column 1 stays
      {5, "\b\b", "\b\b", 3, 3},       // BS moves left, erases nothing
      {5, "\n", "\n", 5, 4},           // LF keeps the column
      {5, "\r", "\r", 1, 3},           // CR goes to column 1
      {1, "\x1b[2J", "?[2J", 5, 3},    // escape bytes never reach the terminal raw
      {1, "\x01\x7f\t", "???", 4, 3},  // nor other control bytes or DEL
      {1, "\xc3\xa9t\xe2\x82\xac", "\xc3\xa9t\xe2\x82\xac", 4, 3},  // UTF-8 counts per character
      {1, "\xff\x80", "\xff\x80", 3, 3},  // stray bytes pass through, one column each
  };
  for (const Case& c : cases) {
    // Each case starts on row 3 with a new model, so a row other than 3 afterwards can come only
    // from the bytes of that case.
    CursorModel model(80, 25, c.column, 3);
    // PrintToString escapes the control bytes, so a failure message doesn't ring the bell or move
    // the cursor.
    EXPECT_EQ(Feed(model, c.bytes), c.sent) << testing::PrintToString(c.bytes);
    EXPECT_EQ(model.Column(), c.columnAfter) << testing::PrintToString(c.bytes);
    EXPECT_EQ(model.Row(), c.rowAfter) << testing::PrintToString(c.bytes);
  }
}

// The character is two bytes long but one column wide. The row end has to follow the second byte;
// sent after the first, it would split the character.
TEST(CursorModel, WideCharacterInTheLastColumnWrapsAfterItsLastByte) {
  CursorModel model(80, 25, 80, 3);
  EXPECT_EQ(Feed(model, "\xc3\xa9"), "\xc3\xa9\r\n");
  EXPECT_EQ(model.Row(), 4);
}

// A character takes the columns the terminal gives it: two for a wide one,
// none for a combining mark or a zero-width character.
TEST(CursorModel, CharactersTakeTheirColumnsOnTheScreen) {
  struct Case {
    const char* what;
    int column;
    int row;
    std::string bytes;
    std::string sent;
    int columnAfter;
    int rowAfter;
    // This is the lowest row that holds a character, which can differ from the cursor's row; 0
    // means that there is none.
    int lowestRowAfter;
  };
  const std::string kanji = "\xe6\xbc\xa2";  // U+6F22
  const std::string acute = "\xcc\x81";      // U+0301
  // A wide character at column 79 fills columns 79 and 80, and the row end follows it. At column
  // 80 it lacks a column, so the row end goes first and the character takes columns 1 and 2 of the
  // next row, leaving the cursor in column 3. A mark after a character in column 80 must still
  // reach that character, so the row end waits until the "x". The split literals keep the letter b
  // from being read as another digit of the hex escape before it.
  const Case cases[] = {
      {"a wide character", 1, 3, kanji + "x", kanji + "x", 4, 3, 3},
      {"an emoji", 1, 3, "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", 3, 3, 3},
      {"fullwidth forms", 1, 3, "\xef\xbc\xa1\xef\xbc\xa2", "\xef\xbc\xa1\xef\xbc\xa2", 5, 3, 3},
      {"a wide character in the last two columns", 79, 3, kanji, kanji + "\r\n", 1, 4, 3},
      {"a wide character does not fit in the last column", 80, 3, kanji, "\r\n" + kanji, 3, 4, 4},
      {"nor on the last row, which scrolls", 80, 25, kanji, "\r\n" + kanji, 3, 25, 25},
      {"combining marks", 1, 3, "e" + acute + "e" + acute, "e" + acute + "e" + acute, 3, 3, 3},
      {"a mark joins the last column before the row ends", 80, 3, "e" + acute + "x",
       "e" + acute + "\r\nx", 2, 4, 4},
      {"a mark alone holds no character", 5, 3, acute, acute, 5, 3, 0},
      {"zero-width space", 1, 3,
       "a\xe2\x80\x8b"
       "b",
       "a\xe2\x80\x8b"
       "b",
       3, 3, 3},
      {"variation selector", 1, 3, "\xe2\x9d\xa4\xef\xb8\x8f", "\xe2\x9d\xa4\xef\xb8\x8f", 2, 3, 3},
      {"byte-order mark", 1, 3, "\xef\xbb\xbfx", "\xef\xbb\xbfx", 2, 3, 3},
      {"a broken sequence takes one column", 1, 3, "\xe6\xbcx", "\xe6\xbcx", 3, 3, 3},
      {"an overlong form takes one column", 1, 3, "\xe0\x80\x80", "\xe0\x80\x80", 2, 3, 3},
  };
  for (const Case& c : cases) {
    CursorModel model(80, 25, c.column, c.row);
    EXPECT_EQ(Feed(model, c.bytes), c.sent) << c.what;
    EXPECT_EQ(model.Column(), c.columnAfter) << c.what;
    EXPECT_EQ(model.Row(), c.rowAfter) << c.what;
    // After a row has been filled the cursor is one row below the text: the wide character at
    // column 79 of row 3 leaves the cursor on row 4 but the lowest text row at 3.
    EXPECT_EQ(model.LowestTextRow(), c.lowestRowAfter) << c.what;
  }
}

TEST(CursorModel, PlacementOutsideTheWindowIsIgnored) {
  CursorModel model(80, 25, 7, 9);
  SentBytes sent;
  // The pairs lie just beyond each edge of the 80 by 25 window, with two more rows far below and
  // above it.
  for (const auto& [column, row] :
       std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 26}, {81, 1}, {1, 254}, {1, -1}}) {
    EXPECT_FALSE(model.Place(column, row, sent));
  }
  // A refused placement must send nothing and leave the position alone, or the model and the
  // terminal would disagree about all later output.
  EXPECT_EQ(sent.bytes, "");
  EXPECT_EQ(model.Column(), 7);
  EXPECT_EQ(model.Row(), 9);
  // The last row is still inside the window: rows and columns count from 1, and the limits
  // themselves are valid.
  EXPECT_TRUE(model.Place(1, 25, sent));
  EXPECT_EQ(sent.bytes, "\x1b[25;1H");
  EXPECT_EQ(model.Row(), 25);
}

TEST(ColumnWidth, AsTerminalsShowTheCodePoint) {
  struct Case {
    char32_t codePoint;
    int width;
    const char* what;
  };
  // Many entries come in pairs around the edge of a range, so that a bound off by one fails:
  // 0x036F has width 0 and 0x0370 width 1, 0xD7A3 has width 2 and 0xD7A4 width 1. Where a code
  // point is both wide and combining, as 0x302A is, the combining width of 0 wins.
  const Case cases[] = {
      {U'a', 1, "ASCII"},
      {0xA0, 1, "no-break space"},
      {0xAD, 1, "soft hyphen: a format character that shows"},
      {0xE9, 1, "Latin-1 letter"},
      {0x20AC, 1, "euro sign"},
      {0x02FF, 1, "before the combining diacritical marks"},
      {0x0300, 0, "first combining diacritical mark"},
      {0x0301, 0, "combining acute accent"},
      {0x036F, 0, "last combining diacritical mark"},
      {0x0370, 1, "after them"},
      {0x0488, 0, "enclosing mark (Me)"},
      {0x0600, 1, "Arabic number sign: a format character that shows"},
      {0x0903, 1, "spacing mark (Mc)"},
      {0x1100, 2, "first Hangul leading consonant"},
      {0x115F, 2, "last Hangul leading consonant"},
      {0x1160, 0, "first Hangul vowel, joined to its syllable"},
      {0x11FF, 0, "last Hangul final consonant"},
      {0xD7B0, 0, "Hangul vowel, extended"},
      {0xAC00, 2, "first Hangul syllable"},
      {0xD7A3, 2, "last Hangul syllable"},
      {0xD7A4, 1, "after them"},
      {0x200A, 1, "hair space"},
      {0x200B, 0, "zero-width space"},
      {0x200C, 0, "zero-width non-joiner"},
      {0x200D, 0, "zero-width joiner"},
      {0x200F, 0, "right-to-left mark"},
      {0x2010, 1, "hyphen"},
      {0x2060, 0, "word joiner"},
      {0x20DD, 0, "combining enclosing circle"},
      {0x2E7F, 1, "before the CJK radicals"},
      {0x2E80, 2, "first CJK radical"},
      {0x3000, 2, "ideographic space"},
      {0x302A, 0, "ideographic tone mark: wide, but a combining mark"},
      {0x303E, 2, "ideographic variation indicator"},
      {0x303F, 1, "ideographic half fill space"},
      {0x3041, 2, "hiragana"},
      {0x3099, 0, "combining voiced sound mark"},
      {0x4E00, 2, "first CJK ideograph"},
      {0x6F22, 2, "CJK ideograph"},
      {0x9FFF, 2, "last CJK ideograph"},
      {0xA4C6, 2, "last Yi radical"},
      {0xA4C7, 1, "unassigned after it"},
      {0xE000, 1, "private use"},
      {0xF900, 2, "first CJK compatibility ideograph"},
      {0xFAFF, 2, "last of their block"},
      {0xFB00, 1, "Latin ligature"},
      {0xFE00, 0, "first variation selector"},
      {0xFE0F, 0, "emoji presentation selector"},
      {0xFE10, 2, "vertical form"},
      {0xFE20, 0, "combining half mark"},
      {0xFEFF, 0, "byte-order mark"},
      {0xFF01, 2, "fullwidth exclamation mark"},
      {0xFF21, 2, "fullwidth A"},
      {0xFF60, 2, "last fullwidth form"},
      {0xFF61, 1, "first halfwidth form"},
      {0xFFE0, 2, "fullwidth cent sign"},
      {0xFFE6, 2, "fullwidth won sign"},
      {0xFFE7, 1, "after it"},
      {0x231A, 2, "watch: an emoji in the Basic Multilingual Plane"},
      {0x2764, 1, "heavy heart: shown as text"},
      {0x1F1E6, 1, "regional indicator"},
      {0x1F300, 2, "first emoji symbol"},
      {0x1F3FB, 2, "skin tone modifier"},
      {0x1F600, 2, "grinning face"},
      {0x1F64F, 2, "last emoticon"},
      {0x1F650, 1, "ornamental dingbat"},
      {0x1F93B, 1, "modern pentathlon: not an emoji"},
      {0x1F93C, 2, "wrestlers"},
      {0x1FAF8, 2, "rightwards pushing hand, new in Unicode 15"},
      {0xE0001, 0, "language tag"},
      {0xE007F, 0, "cancel tag"},
      {0xE0100, 0, "first variation selector supplement"},
      {0xE01EF, 0, "last of them"},
      {0xE01F0, 1, "after them"},
      {0x20000, 2, "first ideograph of plane 2"},
      {0x2FFFD, 2, "last code point of plane 2 that can be a character"},
      {0x2FFFE, 1, "a noncharacter"},
      {0x30000, 2, "plane 3"},
      {0x3FFFE, 1, "a noncharacter"},
      {0x10FFFF, 1, "last code point"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColumnWidth(c.codePoint), c.width) << c.what;
}

TEST(ScanCodeOf, KeySequencesGivePcScanCodes) {
  // The sequences are given without their leading Esc. Terminals differ in what they send, so
  // several spellings share one code: "OP", "[11~" and "[[A" all give 0x3B. A modifier is ignored,
  // so "[1;5A" gives 0x48 just as "[A" does. A sequence that names no known key gives 0.
  const std::pair<std::string_view, uint8_t> cases[] = {
      {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},   {"OS", 0x3E},    {"[15~", 0x3F},
      {"[17~", 0x40}, {"[18~", 0x41}, {"[19~", 0x42}, {"[20~", 0x43},  {"[21~", 0x44},
      {"[23~", 0x85}, {"[24~", 0x86}, {"[11~", 0x3B}, {"[[A", 0x3B},   {"[H", 0x47},
      {"[1~", 0x47},  {"OH", 0x47},   {"[A", 0x48},   {"OA", 0x48},    {"[5~", 0x49},
      {"[D", 0x4B},   {"[C", 0x4D},   {"[F", 0x4F},   {"[4~", 0x4F},   {"[B", 0x50},
      {"[6~", 0x51},  {"[2~", 0x52},  {"[3~", 0x53},  {"[1;5A", 0x48}, {"[15;2~", 0x3F},
      {"O2P", 0x3B},  {"[99~", 0},    {"x", 0},       {"A", 0},
  };
  for (const auto& [sequence, scanCode] : cases) {
    EXPECT_EQ(ScanCodeOf(sequence), scanCode) << sequence;
  }
}

TEST(IsCompleteKeySequence, EndsAtTheFinalByte) {
  // Complete means only that no more bytes belong to the sequence, not that the key is known: "x"
  // is complete, yet ScanCodeOf gives 0 for it. After "[" a second "[" is not the end, since one
  // more byte follows, as in "[[A".
  const std::pair<std::string_view, bool> cases[] = {
      {"", false},     {"[", false}, {"[1", false}, {"[15", false}, {"[15~", true}, {"[A", true},
      {"[1;5", false}, {"O", false}, {"OP", true},  {"[[", false},  {"[[A", true},  {"x", true},
  };
  for (const auto& [sequence, complete] : cases) {
    EXPECT_EQ(IsCompleteKeySequence(sequence), complete) << sequence;
  }
}

TEST(FindCursorReport, KeepsTheKeysAroundTheAnswer) {
  // The report gives the row before the column, so "12;40" is row 12, column 40.
  const auto plain = FindCursorReport("\x1b[12;40R");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->row, 12);
  EXPECT_EQ(plain->column, 40);
  EXPECT_EQ(plain->typedAhead, "");

  // The cursor key in front also begins with Esc and "[", so the search must go past it to the
  // report. The keys on both sides of the report are then joined in the order typed.
  const auto amid = FindCursorReport("ny\x1b[A\x1b[3;1Rq");
  ASSERT_TRUE(amid);
  EXPECT_EQ(amid->row, 3);
  EXPECT_EQ(amid->typedAhead, "ny\x1b[Aq");

  // These are a report without its final R, one without a row number, and a plain key. None may be
  // taken for an answer.
  EXPECT_FALSE(FindCursorReport("\x1b[12;40"));
  EXPECT_FALSE(FindCursorReport("\x1b[;4R"));
  EXPECT_FALSE(FindCursorReport("y"));
}

TEST(NameAsShown, EveryControlCharacterBecomesAQuestionMark) {
  // A control character encoded in several bytes becomes a single '?': the two bytes "\xc2\x9b"
  // give one, and so do the three of a bidirectional control. Bytes 0x80 to 0x9F stay when they
  // belong to a valid character, such as the 0x82 in the euro sign, but each one in a broken
  // sequence is replaced. So "\xf4\x90\x80\x80" keeps its first byte and ends in three question
  // marks.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"prog.txt", "prog.txt"},
      {"\x01x\x1b[2J\x1f", "?x?[2J?"},                           // C0
      {"\a\b\r\n\t", "?????"},                                   // BEL, BS, CR and LF too
      {"a\x7f", "a?"},                                           // DEL
      {"\x9b[2J\x80\x9f", "?[2J??"},                             // C1 as raw bytes
      {"\xc2\x9bJ\xc2\x80\xc2\x9f", "?J??"},                     // C1 encoded in UTF-8
      {"Spiel_B\xc3\xa4r \xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80",  // valid UTF-8 stays
       "Spiel_B\xc3\xa4r \xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"B\xe4r\xff", "B\xe4r\xff"},  // other bytes stay
      {"\xe2\x9bJ", "\xe2?J"},       // a broken sequence's C1 byte
      {"\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80",
       "\xc0?\xed\xa0?\xf4???"},  // overlong, surrogate, past U+10FFFF
      {"\xc2", "\xc2"},           // cut at the end
      // Bidirectional controls: RLO, LRI, PDI, RLM, ALM; the characters beside them stay.
      {"a\xe2\x80\xaetxt.exe", "a?txt.exe"},
      {"\xe2\x81\xa6x\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c\xe2\x80\xad\xe2\x80\xaa", "?x?????"},
      {"\xe2\x80\x8b\xe2\x81\xaa", "\xe2\x80\x8b\xe2\x81\xaa"},  // next to them: kept
  };
  for (const auto& [name, shown] : cases) {
    EXPECT_EQ(NameAsShown(name), shown) << testing::PrintToString(std::string(name));
  }
}

// A terminal of another character set: every byte from 0x80 up is '?', one
// for each UTF-8 character, one for each other byte.
TEST(NameAsShown, WithoutUtf8EveryHighByteBecomesAQuestionMark) {
  // The two bytes of "\xc3\xa4" give one '?', while the stray "\xff\x9b" gives two. In the last
  // case the four-byte character gives one and the Esc after it another.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"prog.txt", "prog.txt"},
      {"Spiel_B\xc3\xa4r", "Spiel_B?r"},
      {"B\xe4r\xff\x9b", "B?r??"},
      {"\xf0\x9f\x98\x80\x1b", "??"},
  };
  for (const auto& [name, shown] : cases) {
    // The false says that the terminal does not show UTF-8; the calls in the test above leave the
    // argument out and get the UTF-8 behaviour.
    EXPECT_EQ(NameAsShown(name, false), shown) << testing::PrintToString(std::string(name));
  }
}

}  // namespace
}  // namespace c64
