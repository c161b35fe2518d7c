#include "core/program_format.h"

#include <gtest/gtest.h>

#include "core/convert.h"
#include "tests/support/samples.h"

namespace c64 {
namespace {

using testing_support::Bytes;

TEST(NumberOrZero, Table) {
  const std::pair<std::string_view, int32_t> cases[] = {
      {"10", 10}, {"010", 10}, {"+10", 10}, {"$A", 10},         {"$a", 10}, {"", 0},
      {"1a", 0},  {"-5", -5},  {"-", 0},    {"99999999999", 0}, {" 7", 7},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(NumberOrZero(text), number) << text;
}

TEST(EncodeProgramLine, WorkedExampleOfTwoLines) {
  WriterState state;
  std::string file;
  EXPECT_EQ(EncodeProgramLine(Bytes({'1', '0', ' ', 0x99, 0x22, 0x48, 0x49, 0x22}), state, file),
            LineOutcome::Accepted);
  EXPECT_EQ(EncodeProgramLine("5 x", state, file), LineOutcome::Invalid);
  EXPECT_EQ(EncodeProgramLine(Bytes({'2', '0', ' ', 0x89, 0x31, 0x30}), state, file),
            LineOutcome::Accepted);
  EXPECT_EQ(file, Bytes({0x0B, 0x08, 0x0A, 0x00, 0x99, 0x22, 0x48, 0x49, 0x22, 0x00, 0x13, 0x08,
                         0x14, 0x00, 0x89, 0x31, 0x30, 0x00}));
  EXPECT_EQ(state.nextAddress, 0x0813);
  EXPECT_EQ(state.lastLineNumber, 20);
  EXPECT_EQ(state.errorCount, 1u);
}

TEST(EncodeProgramLine, LineNumberRulesInOrder) {
  struct Case {
    std::string line;
    LineOutcome outcome;
  };
  const Case cases[] = {
      {"", LineOutcome::Skipped},        {"10", LineOutcome::Invalid},
      {"0 x", LineOutcome::Invalid},     {"64000 x", LineOutcome::Invalid},
      {"65536 x", LineOutcome::Invalid}, {"-1 x", LineOutcome::Invalid},
      {"1 x", LineOutcome::Accepted},    {"010 x", LineOutcome::Accepted},
      {"5 x", LineOutcome::Invalid},     {"7 x", LineOutcome::Invalid},
      {"20 x", LineOutcome::Accepted},   {"20 x", LineOutcome::Invalid},
      {"x 30", LineOutcome::Invalid},    {" 30 x", LineOutcome::Invalid},
      {"$1E x", LineOutcome::Accepted},  {"63999 x", LineOutcome::Accepted},
      {"64000 x", LineOutcome::Invalid},
  };
  WriterState state;
  uint64_t invalid = 0;
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(EncodeProgramLine(c.line, state, out), c.outcome) << c.line;
    if (c.outcome == LineOutcome::Invalid) ++invalid;
    EXPECT_EQ(state.errorCount, invalid) << c.line;
    EXPECT_EQ(out.empty(), c.outcome != LineOutcome::Accepted) << c.line;
  }
  EXPECT_EQ(state.lastLineNumber, 63999);
}

TEST(EncodeProgramLine, BodiesThatWouldLoadDamagedAreInvalid) {
  const std::string body250(250, 'x');
  struct Case {
    std::string line;
    LineOutcome outcome;
  };
  const Case cases[] = {
      {"10 ", LineOutcome::Invalid},                      // empty body
      {"10 " + body250, LineOutcome::Accepted},           // the longest line
      {"10 " + body250 + "x", LineOutcome::Invalid},      // one byte too long
      {std::string("10 a\0b", 6), LineOutcome::Invalid},  // a 00 would end it early
  };
  for (const Case& c : cases) {
    WriterState state;
    std::string out;
    EXPECT_EQ(EncodeProgramLine(c.line, state, out), c.outcome) << c.line.size();
  }
  WriterState state;
  std::string out;
  EncodeProgramLine("10 " + body250, state, out);
  EXPECT_EQ(out.size(), 255u);
  EXPECT_EQ(state.nextAddress, 0x0801 + 255);
  EXPECT_EQ(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8, 0x0801 + 255);
}

TEST(EncodeProgramLine, NoLinkPassesFFFF) {
  WriterState state;
  state.nextAddress = 0xFFFF - 6;
  std::string out;
  EXPECT_EQ(EncodeProgramLine("10 xx", state, out), LineOutcome::Invalid);  // would reach 0x10000
  EXPECT_EQ(EncodeProgramLine("10 x", state, out), LineOutcome::Accepted);  // ends at 0xFFFF
  EXPECT_EQ(out.substr(0, 2), Bytes({0xFF, 0xFF}));
  EXPECT_EQ(EncodeProgramLine("20 x", state, out), LineOutcome::Invalid);
}

TEST(InvalidLineMessage, BellAndACountThatIsNeverCut) {
  EXPECT_EQ(InvalidLineMessage(3), "\aERROR: invalid line or line number out of range #3");
  EXPECT_EQ(InvalidLineMessage(65536), "\aERROR: invalid line or line number out of range #65536");
}

}  // namespace
}  // namespace c64
