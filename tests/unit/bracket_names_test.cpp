// Ahoy!'s brackets: each form packs into its bytes, a bracket that names no
// key packs as its characters, faults after a bracket keep their columns, and
// a listing written to be read with brackets packs back to its program.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/convert.h"
#include "core/program_format.h"
#include "core/program_writer.h"
#include "tests/support/samples.h"

namespace c64 {
namespace {

using testing_support::Bytes;

constexpr PackOptions kBrackets{.withNames = true, .bracketNames = true};

struct Packed {
  std::string body;  // of the one program line, when accepted
  FaultPlace fault;  // when not
};

Packed PackOneLine(const std::string& line, PackOptions options = kBrackets) {
  const PackResult packed = Pack(line + "\r\n", options);
  for (const Event& event : packed.events) {
    if (event.kind == Event::Kind::InvalidLine) return {{}, event.fault};
  }
  // Load address, link and number before the body; terminator and end marker after.
  if (packed.program.size() < 9) return {};
  return {packed.program.substr(6, packed.program.size() - 9), {}};
}

TEST(ReadingBrackets, EachFormGivesItsBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"10 ?\"[CLEAR][DOWN][RVSON]x[RVSOFF]\"",
       Bytes({0x99, 0x22, 0x93, 0x11, 0x12, 0x58, 0x92, 0x22})},
      {"10 ?\"[clear][Down][F1][F2][F8][SS]\"",
       Bytes({0x99, 0x22, 0x93, 0x11, 0x85, 0x89, 0x8C, 0xA0, 0x22})},
      {"10 ?\"[s A][c A][S @][c 1][s space]\"",
       Bytes({0x99, 0x22, 0xC1, 0xB0, 0xBA, 0x81, 0xA0, 0x22})},
      // A repeat's quotes are the notation's, not the string's.
      {"10 ?\"[3\"[DOWN]\"][2\"[s A]\"]\"",
       Bytes({0x99, 0x22, 0x11, 0x11, 0x11, 0xC1, 0xC1, 0x22})},
      // A repeated character is typed: spaces kept in a string, dropped in code.
      {"10 ?\"[5\" \"][3\"a\"][2\"]\"]\":?[3\" \"]1",
       Bytes({0x99, 0x22, 0x20, 0x20, 0x20, 0x20, 0x20, 0x41, 0x41, 0x41, 0x5D, 0x5D, 0x22, 0x3A,
              0x99, 0x31})},
      // EP and UPARROW are keys typed: the arrow outside strings is the power operator.
      {"10 x=2[UPARROW]3:?\"[EP][uparrow]\"",
       Bytes({0x58, 0xB2, 0x32, 0xAE, 0x33, 0x3A, 0x99, 0x22, 0x5C, 0x5E, 0x22})},
      // Brackets and braces side by side.
      {"10 ?\"{clr}[DOWN]{2 down}\"", Bytes({0x99, 0x22, 0x93, 0x11, 0x11, 0x11, 0x22})},
  };
  for (const auto& [line, body] : cases) {
    const Packed packed = PackOneLine(line);
    EXPECT_EQ(packed.fault, FaultPlace{}) << line;
    EXPECT_EQ(packed.body, body) << line;
  }
  // A listing in capitals, as Ahoy! printed it: the words are read case-blind.
  EXPECT_EQ(PackOneLine("10 PRINT\"[CLEAR]HI[3\"A\"]\"",
                        {.withNames = true, .upperCase = true, .bracketNames = true})
                .body,
            Bytes({0x99, 0x22, 0x93, 0x48, 0x49, 0x41, 0x41, 0x41, 0x22}));
}

// Ahoy! printed brackets in remarks too, and a mistyped word must show as a
// line whose code differs: such a bracket packs as its characters, exactly
// as without brackets.
TEST(ReadingBrackets, ABracketThatNamesNoKeyStaysAsItsCharacters) {
  const std::string lines[] = {
      "10 rem [1=fastest]",
      "10 ?\"[RVSOPF][clr][sh a][$93][0\" \"][256\"x\"][3\"ab\"][3\"[nope]\"]\"",
      "10 ?\"[3\"{clr}\"][3\"~\"][3\"\"\"][2\"[down\"",
      "10 ?\"[down\":x=a[1]:?\"[]\"",
  };
  for (const std::string& line : lines) {
    const Packed withBrackets = PackOneLine(line);
    EXPECT_EQ(withBrackets.fault, FaultPlace{}) << line;
    EXPECT_EQ(withBrackets.body, PackOneLine(line, {.withNames = true}).body) << line;
  }
}

// Without names brackets are never read, as braces are not.
TEST(ReadingBrackets, OnlyWithNames) {
  EXPECT_EQ(PackOneLine("10 ?\"[DOWN]\"", {.bracketNames = true}).body,
            Bytes({0x99, 0x22, 0x5B, 0xC4, 0xCF, 0xD7, 0xCE, 0x5D, 0x22}));
}

TEST(ReadingBrackets, FaultsAfterABracketKeepTheirColumns) {
  const std::pair<std::string, FaultPlace> cases[] = {
      {"10 ?\"[3\"[DOWN]\"]{nope}\"", {LineFault::UnknownName, 17, 6}},
      {"10 ?\"[CLEAR]\":x[3\"A\"]", {LineFault::UpperCaseLetter, 16, 6}},
  };
  for (const auto& [line, fault] : cases) EXPECT_EQ(PackOneLine(line).fault, fault) << line;
}

// A program whose strings and remarks hold what reads as brackets
// (`[down]`, `[3"[s a]"]`) lists, for a reading with brackets, into a
// listing that packs back to the same bytes (with -s, so that the remarks'
// spaces are exact too); a bracket that would read as nothing is written as
// it is.
TEST(WritingForBrackets, EveryProgramComesBack) {
  constexpr ListOptions kForBrackets{.withNames = true, .keepSpaces = true, .bracketNames = true};
  constexpr PackOptions kReadBack{.withNames = true, .keepSpaces = true, .bracketNames = true};
  const std::string remark = std::string(kLoadAddressBytes) +
                             Bytes({0x0F, 0x08, 0x0A, 0x00, 0x8F, 0x20}) + "[1=FASTEST]" +
                             Bytes({0x00, 0x00, 0x00});
  const ListResult listed = List(remark, kForBrackets);
  EXPECT_EQ(listed.listing, "10 rem [1=fastest]\r\n");

  const std::string pieces[] = {"[", "]", "DOWN", "S A", "3", "\"", " ", "X", "{"};
  std::mt19937 random(1984);
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(1, 24);
  for (int round = 0; round < 500; ++round) {
    WriterState state;
    std::string program(kLoadAddressBytes);
    for (int line = 1; line <= 4; ++line) {
      const bool inRemark = line % 2 == 0;
      std::string body = inRemark ? "\x8f" : "\x99\"";
      for (int n = length(random); n > 0; --n) {
        const std::string& next = pieces[piece(random)];
        if (inRemark || next != "\"") body += next;
      }
      if (!inRemark) body += '"';
      ASSERT_EQ(EncodeProgramLine(std::to_string(line) + " " + body, state, program),
                LineFault::None);
    }
    program += kEndMarker;
    const ListResult again = List(program, kForBrackets);
    ASSERT_EQ(Pack(again.listing, kReadBack).program, program) << again.listing;
  }
}

}  // namespace
}  // namespace c64
