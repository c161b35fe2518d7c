/*
 * Feeds numbered text lines to the encoder and checks the bytes it appends, the fault it returns
 * and the writer state it carries from line to line. An accepted line appends its record and moves
 * the next address and last line number on; a refused one appends nothing and only raises the
 * error count. Tests that reuse a state therefore depend on the order of their lines.
 */
#include "core/program_format.h"

#include <gtest/gtest.h>

#include "core/convert.h"
#include "tests/support/samples.h"

namespace c64 {
namespace {

using testing_support::Bytes;

TEST(EncodeProgramLine, WorkedExampleOfTwoLines) {
  WriterState state;
  std::string file;
  EXPECT_EQ(EncodeProgramLine(Bytes({'1', '0', ' ', 0x99, 0x22, 0x48, 0x49, 0x22}), state, file),
            LineFault::None);
  EXPECT_EQ(EncodeProgramLine("5 x", state, file), LineFault::NumberNotRising);
  EXPECT_EQ(EncodeProgramLine(Bytes({'2', '0', ' ', 0x89, 0x31, 0x30}), state, file),
            LineFault::None);
  // Each record is the next record's address, the line number (both low byte first), the body and
  // a 00. The first takes 2 + 2 + 5 + 1 = 10 bytes, so 0x0801 + 10 = 0x080B; the second takes 8
  // and ends at 0x0813.
  EXPECT_EQ(file, Bytes({0x0B, 0x08, 0x0A, 0x00, 0x99, 0x22, 0x48, 0x49, 0x22, 0x00, 0x13, 0x08,
                         0x14, 0x00, 0x89, 0x31, 0x30, 0x00}));
  EXPECT_EQ(state.nextAddress, 0x0813);
  EXPECT_EQ(state.lastLineNumber, 20);
  EXPECT_EQ(state.errorCount, 1u);
}

// Numbers run from 0 to 63999, each above the last accepted one; a text that
// is no number is none.
TEST(EncodeProgramLine, LineNumberRulesInOrder) {
  struct Case {
    std::string line;
    LineFault fault;
  };
  // The rows share one state, so their order matters. "1 x" passes after "10" because a refused
  // line leaves the last number at 0. "010" must count as decimal 10, or "+10" after it would be
  // rising, and "$1E" is hexadecimal 30, above 20.
  const Case cases[] = {
      {"x 30", LineFault::NoNumber},
      {" 30 x", LineFault::NoNumber},
      {"- x", LineFault::NoNumber},
      {"99999999999 x", LineFault::NoNumber},
      {"64000 x", LineFault::NumberOutOfRange},
      {"65536 x", LineFault::NumberOutOfRange},
      {"-1 x", LineFault::NumberOutOfRange},
      {"0 x", LineFault::None},
      {"0 x", LineFault::NumberNotRising},
      {"10", LineFault::EmptyBody},
      {"1 x", LineFault::None},
      {"010 x", LineFault::None},
      {"+10 x", LineFault::NumberNotRising},
      {"7 x", LineFault::NumberNotRising},
      {"20 x", LineFault::None},
      {"20 x", LineFault::NumberNotRising},
      {"$1E x", LineFault::None},
      {"63999 x", LineFault::None},
      {"64000 x", LineFault::NumberOutOfRange},
  };
  WriterState state;
  uint64_t invalid = 0;
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(EncodeProgramLine(c.line, state, out), c.fault) << c.line;
    if (c.fault != LineFault::None) ++invalid;
    EXPECT_EQ(state.errorCount, invalid) << c.line;
    EXPECT_EQ(out.empty(), c.fault != LineFault::None) << c.line;
  }
  EXPECT_EQ(state.lastLineNumber, 63999);
}

TEST(EncodeProgramLine, BodiesThatWouldLoadDamagedAreInvalid) {
  const std::string body250(250, 'x');
  struct Case {
    std::string line;
    LineFault fault;
  };
  const Case cases[] = {
      {"10 ", LineFault::EmptyBody},
      {"10 " + body250, LineFault::None},                // the longest line
      {"10 " + body250 + "x", LineFault::BodyTooLong},   // one byte too long
      {std::string("10 a\0b", 6), LineFault::ZeroByte},  // a 00 would end it early
  };
  for (const Case& c : cases) {
    WriterState state;
    std::string out;
    EXPECT_EQ(EncodeProgramLine(c.line, state, out), c.fault) << c.line.size();
  }
  WriterState state;
  std::string out;
  EncodeProgramLine("10 " + body250, state, out);
  EXPECT_EQ(out.size(), 255u);
  EXPECT_EQ(state.nextAddress, 0x0801 + 255);
  // The link is 0x0900, stored as 00 09. The casts keep a byte of 0x80 or more from being
  // sign-extended where char is signed.
  EXPECT_EQ(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8, 0x0801 + 255);
}

// The end marker after the last line must still fit below 0x10000.
TEST(EncodeProgramLine, TheEndMarkerAlwaysFits) {
  WriterState state;
  // From 0xFFF7, "10 xxx" takes 8 bytes and ends at 0xFFFF, leaving one byte for the two-byte end
  // marker. "10 xx" takes 7, and the marker fills 0xFFFE and 0xFFFF.
  state.nextAddress = 0xFFFE - 7;
  std::string out;
  EXPECT_EQ(EncodeProgramLine("10 xxx", state, out), LineFault::PastEndOfMemory);
  EXPECT_EQ(EncodeProgramLine("10 xx", state, out), LineFault::None);  // ends at 0xFFFE
  EXPECT_EQ(out.substr(0, 2), Bytes({0xFE, 0xFF}));
  EXPECT_EQ(state.nextAddress, 0xFFFE);
  EXPECT_EQ(EncodeProgramLine("20 x", state, out), LineFault::PastEndOfMemory);
}

}  // namespace
}  // namespace c64
