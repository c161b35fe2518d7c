// Whole listing lines through the conversion loops: the program bytes the
// machine gives for lines as typed, lines that are invalid because they would
// become codes by accident, trailing spaces, and round trips through BasList
// and BASPACK.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/convert.h"
#include "tests/support/random_programs.h"
#include "tests/support/samples.h"

namespace c64 {
namespace {

using testing_support::Bytes;

// The body of the one program line that `line` packs into; empty when the
// line was not accepted.
std::string PackedBody(const std::string& line) {
  const PackResult packed = Pack(line + "\r\n");
  for (const Event& event : packed.events) {
    if (event.kind == Event::Kind::InvalidLine) return {};
  }
  // Load address, link and number before the body; terminator and end marker after.
  if (packed.program.size() < 9) return {};
  return packed.program.substr(6, packed.program.size() - 9);
}

TEST(TypedLines, GiveTheBytesTheMachineGives) {
  const std::pair<std::string, std::string> cases[] = {
      {"2700 nexti:gosub6000:d1=0:d6=w1:ifw1>=1thend6=1",
       Bytes({0x82, 0x49, 0x3A, 0x8D, 0x36, 0x30, 0x30, 0x30, 0x3A, 0x44, 0x31,
              0xB2, 0x30, 0x3A, 0x44, 0x36, 0xB2, 0x57, 0x31, 0x3A, 0x8B, 0x57,
              0x31, 0xB1, 0xB2, 0x31, 0xA7, 0x44, 0x36, 0xB2, 0x31})},
      {"304 data \"abraham\",\" gen. 18:6-8\"",
       Bytes({0x83, 0x20, 0x22, 0x41, 0x42, 0x52, 0x41, 0x48, 0x41, 0x4D, 0x22, 0x2C, 0x22,
              0x20, 0x47, 0x45, 0x4E, 0x2E, 0x20, 0x31, 0x38, 0x3A, 0x36, 0x2D, 0x38, 0x22})},
      {"10 fori=1ton", Bytes({0x81, 0x49, 0xB2, 0x31, 0xA4, 0x4E})},
      {"10 cont", Bytes({0x9A})},
      {"10 verify", Bytes({0x95})},
      {"10 forem:print", Bytes({0x81, 0x45, 0x4D, 0x3A, 0x99})},
      {"10 go to 10", Bytes({0xCB, 0xA4, 0x31, 0x30})},
      {"10 clO 1", Bytes({0xA0, 0x31})},
      {"10 nE", Bytes({0x82})},
      {"10 ton", Bytes({0xA4, 0x4E})},
      {"10 pO 53280,0:? \"HI\"",
       Bytes({0x97, 0x35, 0x33, 0x32, 0x38, 0x30, 0x2C, 0x30, 0x3A, 0x99, 0x22, 0xC8, 0xC9, 0x22})},
      // The screen editor drops trailing spaces, also from DATA items,
      // remarks and strings.
      {"10 data red,blue  ", Bytes({0x83, 0x20, 0x52, 0x45, 0x44, 0x2C, 0x42, 0x4C, 0x55, 0x45})},
      {"10 rem hi   ", Bytes({0x8F, 0x20, 0x48, 0x49})},
      {"10 print \"a  ", Bytes({0x99, 0x22, 0x41})},
      {"10 data \"a  \"  ", Bytes({0x83, 0x20, 0x22, 0x41, 0x20, 0x20, 0x22})},
      // So does it with spaces and tabs before the number.
      {"   10 cont", Bytes({0x9A})},
      {"\t 10 cont", Bytes({0x9A})},
  };
  for (const auto& [line, body] : cases) {
    EXPECT_EQ(PackedBody(line), body) << line;
  }
}

// A line that would become codes by accident gets the numbered message and is
// left out of the program and the listing, like any other invalid line, and
// leaves the line numbers as they were.
TEST(TypedLines, StrayBytesInCodeMakeAnInvalidLine) {
  const std::string listing =
      "10 PRINT \"CAPS\"\r\n"
      "10 print \"CAPS\":rem LOUD\r\n"
      "20 print \xc2\xabhi\xc2\xbb\r\n"  // guillemets: no typographic characters
      "30 x=1\x01\r\n"
      "30 data Y:x=A\r\n"
      "30 data Y:x=\xff\r\n";
  const PackResult packed = Pack(listing, {.withListing = true});
  EXPECT_EQ(packed.listing,
            "10 \x99\"\xc3\xc1\xd0\xd3\":\x8f \xcc\xcf\xd5\xc4\r\n"
            "30 \x83 \xd9:X\xb2\xff\r\n");
  std::vector<uint64_t> invalid;
  std::vector<uint64_t> counts;
  for (const Event& event : packed.events) {
    if (event.kind != Event::Kind::InvalidLine) continue;
    invalid.push_back(event.sourceLine);
    counts.push_back(event.errorCount);
  }
  EXPECT_EQ(invalid, (std::vector<uint64_t>{1, 3, 4, 5}));
  EXPECT_EQ(counts, (std::vector<uint64_t>{1, 2, 3, 4}));
}

// Right-aligned numbers as listings on the web have them, and line 0, which
// the machine accepts; NAME.out holds each number without the spaces.
TEST(TypedLines, IndentedNumbersAndLineZero) {
  const PackResult packed =
      Pack("    0 ?\r\n   10 ?\r\n\t 20 ?\r\n    0 ?\r\n", {.withListing = true});
  EXPECT_EQ(packed.listing, "0 \x99\r\n10 \x99\r\n20 \x99\r\n");
  EXPECT_EQ(packed.program,
            Bytes({0x01, 0x08, 0x07, 0x08, 0x00, 0x00, 0x99, 0x00, 0x0D, 0x08, 0x0A,
                   0x00, 0x99, 0x00, 0x13, 0x08, 0x14, 0x00, 0x99, 0x00, 0x00, 0x00}));
  std::vector<Event> invalid;
  for (const Event& event : packed.events) {
    if (event.kind == Event::Kind::InvalidLine) invalid.push_back(event);
  }
  ASSERT_EQ(invalid.size(), 1u);
  EXPECT_EQ(invalid[0].sourceLine, 4u);
  EXPECT_EQ(invalid[0].fault.fault, LineFault::NumberNotRising);
}

// Losing its trailing spaces never turns a line into an empty one that is
// skipped without a message; a line of blanks alone is skipped, as the
// machine's editor ignores it.
TEST(TypedLines, BlankLinesAreSkippedAndEmptyBodiesInvalid) {
  const PackResult packed = Pack("   \r\n\t \r\n10 \r\n10    \r\n \r\n20 ?\r\n");
  std::vector<uint64_t> invalid;
  for (const Event& event : packed.events) {
    if (event.kind == Event::Kind::InvalidLine) invalid.push_back(event.sourceLine);
  }
  EXPECT_EQ(invalid, (std::vector<uint64_t>{3, 4}));
  EXPECT_EQ(packed.program, Bytes({0x01, 0x08, 0x07, 0x08, 0x14, 0x00, 0x99, 0x00, 0x00, 0x00}));
}

// What the machine stores for a line as typed: a number needs no space after
// it, the blanks between number and body go, and where the text before the
// first space is a number, the line splits there.
TEST(TypedLines, LineNumbersAsTheMachineReadsThem) {
  struct Case {
    std::string line;
    PackOptions options;
    int number;
    std::string body;
  };
  const Case cases[] = {
      {"10print\"a\"", {}, 10, Bytes({0x99, 0x22, 0x41, 0x22})},
      {"10?\"a\"", {}, 10, Bytes({0x99, 0x22, 0x41, 0x22})},
      {"0dIp(99)", {}, 0, Bytes({0x86, 0x50, 0x28, 0x39, 0x39, 0x29})},
      {"1t=30720:p=7955",
       {},
       1,
       Bytes({0x54, 0xB2, 0x33, 0x30, 0x37, 0x32, 0x30, 0x3A, 0x50, 0xB2, 0x37, 0x39, 0x35, 0x35})},
      {"10\tprint", {}, 10, Bytes({0x99})},
      {"  20\t \tprint", {}, 20, Bytes({0x99})},
      {" 1 0 print", {}, 1, Bytes({0x30, 0x99})},
      {"+10 print", {}, 10, Bytes({0x99})},
      {"$0a print", {}, 10, Bytes({0x99})},
      // Spaces kept: only those between the number and the body go.
      {"10 print a", {.keepSpaces = true}, 10, Bytes({0x99, 0x20, 0x41})},
      {"10   x = 1", {.keepSpaces = true}, 10, Bytes({0x58, 0x20, 0xB2, 0x20, 0x31})},
      {"10 go to 20", {.keepSpaces = true}, 10, Bytes({0xCB, 0x20, 0xA4, 0x20, 0x32, 0x30})},
      {"10print a  ", {.keepSpaces = true}, 10, Bytes({0x99, 0x20, 0x41})},
      {"10 x\t=1", {.keepSpaces = true}, 10, Bytes({0x58, 0x20, 0xB2, 0x31})},
      {"10 rem  a\tb", {.keepSpaces = true}, 10, Bytes({0x8F, 0x20, 0x20, 0x41, 0x09, 0x42})},
      // A listing in capitals: every letter's case swapped first.
      {"10 PRINT \"HELLO\"",
       {.upperCase = true},
       10,
       Bytes({0x99, 0x22, 0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x22})},
      {"10 Po 53281,0:PRINT \"hi\"",
       {.upperCase = true},
       10,
       Bytes({0x97, 0x35, 0x33, 0x32, 0x38, 0x31, 0x2C, 0x30, 0x3A, 0x99, 0x22, 0xC8, 0xC9, 0x22})},
      {"10 PRINT \"{CLR}{Q*2}\"",
       {.withNames = true, .upperCase = true},
       10,
       Bytes({0x99, 0x22, 0x93, 0x51, 0x51, 0x22})},
  };
  for (const Case& c : cases) {
    const PackResult packed = Pack(c.line + "\r\n", c.options);
    ASSERT_EQ(packed.program.size(), 9 + c.body.size()) << c.line;
    EXPECT_EQ(WordAt(packed.program, 4), c.number) << c.line;
    EXPECT_EQ(packed.program.substr(6, c.body.size()), c.body) << c.line;
  }
  // NAME.out writes such a line as the number, one space and the body.
  EXPECT_EQ(Pack("  10print\r\n", {.withListing = true}).listing, "10 \x99\r\n");
}

// Through BasList and then BASPACK, a program comes back byte for byte: cont,
// verify and lines whose keywords overlap included.
TEST(RoundTrip, ListedProgramsPackBackByteForByte) {
  const std::string lines[] = {
      "10 cont",
      "10 verify",
      "10 if a then cont:verify \"x\",8",
      "10 cO:vE",  // listed as cont and verify
      "2700 nexti:gosub6000:d1=0:d6=w1:ifw1>=1thend6=1",
      "10 fori=1ton:next",
      "10 forem:print",
      "10 printto",
      "10 fnend",
      "10 ifa=btheno=1",
      "10 clO 1:nE",
      "10 go to 10",
      "10 print#1,\"x\":input#1,a$:input a",
      "10 print \"a:b\";tab(3);spc(2)",
      "10 poke 53280,0:? \"HI\"",
      "10 rem hi",
      "10 rem  two  spaces:print",
      "10 rem",
      "10 data \"a:b\"",
      "10 data 1, 2 :print x: data  3",
      "10 data",
  };
  for (const std::string& line : lines) {
    const PackResult packed = Pack(line + "\r\n");
    const ListResult listed = List(packed.program);
    ASSERT_EQ(listed.end, ListEnd::Complete) << line;
    const PackResult again = Pack(listed.listing);
    EXPECT_EQ(again.program, packed.program) << line << " listed as " << listed.listing;
    EXPECT_GT(packed.program.size(), 4u) << line;
  }
}

// Without options: a program listed and packed again keeps every remark and
// DATA item byte for byte, and one round reaches a fixed point: the listing
// then packs into the program it was listed from, and the program lists as
// that listing.
TEST(RoundTrip, WithoutOptionsOneRoundKeepsRemarksAndDataAndChangesNothingMore) {
  std::mt19937 random(33);
  for (int round = 0; round < 3000; ++round) {
    const std::string program = testing_support::RandomPlainProgram(random);
    const ListResult listed = List(program);
    ASSERT_EQ(listed.end, ListEnd::Complete);
    const PackResult packed = Pack(listed.listing);
    for (const Event& event : packed.events) {
      ASSERT_EQ(event.kind, Event::Kind::Progress) << listed.listing;
    }
    EXPECT_EQ(testing_support::RemarksAndData(packed.program),
              testing_support::RemarksAndData(program))
        << listed.listing;
    const std::string listing = List(packed.program).listing;
    const std::string again = Pack(listing).program;
    ASSERT_EQ(again, packed.program) << listed.listing << "listed again as\n" << listing;
    EXPECT_EQ(List(again).listing, listing);
  }
}

// The lines that do not come back: letters typed against a keyword are listed
// next to it and read back as another keyword; a space inside input# is not
// listed.
TEST(RoundTrip, OneWayLines) {
  struct Case {
    std::string typed;
    std::string listed;
    std::string packedAgain;  // the body
  };
  const Case cases[] = {
      {"10 kqnf not5", "10 kqnfnot 5\r\n", Bytes({0x4B, 0x51, 0x4E, 0xA5, 0x4F, 0x54, 0x35})},
      {"10 go sub 20", "10 gosub20\r\n", Bytes({0x8D, 0x32, 0x30})},
      {"10 input #1", "10 input#1\r\n", Bytes({0x84, 0x31})},
  };
  for (const Case& c : cases) {
    const ListResult listed = List(Pack(c.typed + "\r\n").program);
    EXPECT_EQ(listed.listing, c.listed) << c.typed;
    EXPECT_EQ(PackedBody(listed.listing.substr(0, listed.listing.size() - 2)), c.packedAgain)
        << c.typed;
  }
}

// A program's lines as number and body, every space taken out: what stays the
// same through a round trip without -s.
std::vector<std::pair<int, std::string>> LinesWithoutSpaces(const std::string& program) {
  std::vector<std::pair<int, std::string>> lines;
  for (size_t at = 2; at + 4 <= program.size() && WordAt(program, at) != 0;) {
    const size_t end = program.find('\0', at + 4);
    std::string body = program.substr(at + 4, end - at - 4);
    std::erase(body, ' ');
    lines.emplace_back(WordAt(program, at + 2), body);
    at = end + 1;
  }
  return lines;
}

// With names the one-way lines come back: letters that would join a keyword
// are written by name, remarks and DATA items as strings; without -s the
// program comes back but for its spaces, with -s on both sides whole.
TEST(RoundTrip, WithNamesTheOneWayLinesComeBack) {
  const std::string lines[] = {
      "10 kqnf not5",
      "10 go sub 20",
      "10 input #1",
      "10 rem hi",
      "10 data \"a:b\"",
      "10 rem TimerA",
      "30 data Joe,Kim:?x",
      "10 end:{del}{del}",
      "10 ?\"a  ",
      "10  x = 1 ",
      "10 {space}?",
      "10 ifa=btheno=1",
      "10 a{$54}o=1:t{$4f}=2",
  };
  for (const std::string& line : lines) {
    for (const bool keepSpaces : {false, true}) {
      const PackOptions packOptions{.withNames = true, .keepSpaces = keepSpaces};
      const ListOptions listOptions{.withNames = true, .keepSpaces = keepSpaces};
      const PackResult packed = Pack(line + "\r\n", packOptions);
      ASSERT_GT(packed.program.size(), 4u) << line;
      const ListResult listed = List(packed.program, listOptions);
      const PackResult again = Pack(listed.listing, packOptions);
      if (keepSpaces) {
        EXPECT_EQ(again.program, packed.program) << line << " listed as " << listed.listing;
      } else {
        EXPECT_EQ(LinesWithoutSpaces(again.program), LinesWithoutSpaces(packed.program))
            << line << " listed as " << listed.listing;
      }
    }
  }
}

// Any program: bytes of every kind in code, strings, remarks and DATA items,
// spaces anywhere, keywords next to letters. Listed with -c -s and packed
// with -c -s it comes back byte for byte (with -u on both sides too).
TEST(RoundTrip, AnyProgramComesBackWithNamesAndSpacesKept) {
  std::mt19937 random(2412);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> anyByte(1, 255);
  std::uniform_int_distribution<int> keyword(0x80, 0xCB);
  std::uniform_int_distribution<int> letter(0x41, 0x5A);
  std::uniform_int_distribution<int> length(1, 40);
  const char special[] = {' ', '"', ':', '\x8f', '\x83'};
  std::uniform_int_distribution<int> pick(0, sizeof special - 1);
  for (int round = 0; round < 1500; ++round) {
    WriterState state;
    std::string program(kLoadAddressBytes);
    for (int line = 0, lines = length(random) / 8 + 1; line < lines; ++line) {
      std::string body;
      for (int n = length(random); n > 0; --n) {
        switch (kind(random)) {
          case 0:
          case 1:
            body += static_cast<char>(keyword(random));
            break;
          case 2:
          case 3:
          case 4:
            body += static_cast<char>(letter(random));
            break;
          case 5:
          case 6:
            body += special[pick(random)];
            break;
          default:
            body += static_cast<char>(anyByte(random));
        }
      }
      ASSERT_EQ(EncodeProgramLine(std::to_string(line * 10) + " " + body, state, program),
                LineFault::None);
    }
    program += kEndMarker;
    for (const bool upperCase : {false, true}) {
      const ListResult listed =
          List(program, {.withNames = true, .upperCase = upperCase, .keepSpaces = true});
      ASSERT_EQ(listed.end, ListEnd::Complete);
      const PackResult again =
          Pack(listed.listing, {.withNames = true, .upperCase = upperCase, .keepSpaces = true});
      ASSERT_EQ(again.program, program) << listed.listing;
    }
  }
}

}  // namespace
}  // namespace c64
