#include "common/terminal_codes.h"

#include <gtest/gtest.h>

namespace c64 {
namespace {

// What a terminal that defers the wrap receives from the model.
class SentBytes final : public ScreenSink {
 public:
  void Text(char byte) override { bytes += byte; }
  void EndWrappedRow() override { bytes += "\r\n"; }
  void MoveTo(int column, int row) override {
    bytes += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  std::string bytes;
};

// Feeds text to a model and returns what the terminal receives.
std::string Feed(CursorModel& model, std::string_view text) {
  SentBytes out;
  for (const char c : text) model.Put(static_cast<uint8_t>(c), out);
  return out.bytes;
}

TEST(CursorModel, FullRowThenLineEndLeavesAnEmptyRow) {
  CursorModel model(80, 25, 1, 5);
  const std::string sent = Feed(model, std::string(80, 'x'));
  EXPECT_EQ(sent, std::string(80, 'x') + "\r\n");  // the wrap is made explicit
  EXPECT_EQ(model.Row(), 6);
  EXPECT_EQ(model.Column(), 1);
  Feed(model, "\r\n");
  EXPECT_EQ(model.Row(), 7);
}

TEST(CursorModel, LineEndOnTheLastRowScrolls) {
  CursorModel model(80, 25, 10, 25);
  EXPECT_EQ(Feed(model, "\r\n"), "\r\n");
  EXPECT_EQ(model.Row(), 25);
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
    CursorModel model(80, 25, c.column, 3);
    EXPECT_EQ(Feed(model, c.bytes), c.sent) << testing::PrintToString(c.bytes);
    EXPECT_EQ(model.Column(), c.columnAfter) << testing::PrintToString(c.bytes);
    EXPECT_EQ(model.Row(), c.rowAfter) << testing::PrintToString(c.bytes);
  }
}

TEST(CursorModel, WideCharacterInTheLastColumnWrapsAfterItsLastByte) {
  CursorModel model(80, 25, 80, 3);
  EXPECT_EQ(Feed(model, "\xc3\xa9"), "\xc3\xa9\r\n");
  EXPECT_EQ(model.Row(), 4);
}

TEST(CursorModel, PlacementOutsideTheWindowIsIgnored) {
  CursorModel model(80, 25, 7, 9);
  SentBytes sent;
  for (const auto& [column, row] :
       std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 26}, {81, 1}, {1, 254}, {1, -1}}) {
    EXPECT_FALSE(model.Place(column, row, sent));
  }
  EXPECT_EQ(sent.bytes, "");
  EXPECT_EQ(model.Column(), 7);
  EXPECT_EQ(model.Row(), 9);
  EXPECT_TRUE(model.Place(1, 25, sent));
  EXPECT_EQ(sent.bytes, "\x1b[25;1H");
  EXPECT_EQ(model.Row(), 25);
}

TEST(ScanCodeOf, KeySequencesGivePcScanCodes) {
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
  const std::pair<std::string_view, bool> cases[] = {
      {"", false},     {"[", false}, {"[1", false}, {"[15", false}, {"[15~", true}, {"[A", true},
      {"[1;5", false}, {"O", false}, {"OP", true},  {"[[", false},  {"[[A", true},  {"x", true},
  };
  for (const auto& [sequence, complete] : cases) {
    EXPECT_EQ(IsCompleteKeySequence(sequence), complete) << sequence;
  }
}

TEST(FindCursorReport, KeepsTheKeysAroundTheAnswer) {
  const auto plain = FindCursorReport("\x1b[12;40R");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->row, 12);
  EXPECT_EQ(plain->column, 40);
  EXPECT_EQ(plain->typedAhead, "");

  const auto amid = FindCursorReport("ny\x1b[A\x1b[3;1Rq");
  ASSERT_TRUE(amid);
  EXPECT_EQ(amid->row, 3);
  EXPECT_EQ(amid->typedAhead, "ny\x1b[Aq");

  EXPECT_FALSE(FindCursorReport("\x1b[12;40"));
  EXPECT_FALSE(FindCursorReport("\x1b[;4R"));
  EXPECT_FALSE(FindCursorReport("y"));
}

TEST(NameAsShown, EveryControlCharacterBecomesAQuestionMark) {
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
  };
  for (const auto& [name, shown] : cases) {
    EXPECT_EQ(NameAsShown(name), shown) << testing::PrintToString(std::string(name));
  }
}

}  // namespace
}  // namespace c64
