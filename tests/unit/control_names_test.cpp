// Control codes by name, both ways: how a listing line with names packs (every
// form, case, counts and their bounds, names that are none, names in code,
// in strings, remarks and DATA items), how every byte lists with names, and
// that any program with any bytes in its strings comes back byte for byte.
#include "core/control_names.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/convert.h"
#include "core/keyword_table.h"
#include "tests/support/samples.h"

namespace c64 {
namespace {

using testing_support::Bytes;

constexpr PackOptions kNames{.withNames = true};

struct Packed {
  std::string body;  // of the one program line, when accepted
  FaultPlace fault;  // when not
};

Packed PackOneLine(const std::string& line, PackOptions options = kNames) {
  const PackResult packed = Pack(line + "\r\n", options);
  for (const Event& event : packed.events) {
    if (event.kind == Event::Kind::InvalidLine) return {{}, event.fault};
  }
  // Load address, link and number before the body; terminator and end marker after.
  if (packed.program.size() < 9) return {};
  return {packed.program.substr(6, packed.program.size() - 9), {}};
}

TEST(ReadingNames, EachFormGivesItsBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"10 ?\"{clr}\"", Bytes({0x99, 0x22, 0x93, 0x22})},
      {"10 ?\"{CLR}{Clr}\"", Bytes({0x99, 0x22, 0x93, 0x93, 0x22})},  // any case
      {"10 ?\"{CBM-A}{cbm-a}{SHIFT-A}\"", Bytes({0x99, 0x22, 0xB0, 0xB0, 0xC1, 0x22})},
      {"10 ?\"{rvs on}{reverse off}{grey 1}{up/lo lock on}\"",
       Bytes({0x99, 0x22, 0x12, 0x92, 0x97, 0x08, 0x22})},
      {"10 ?\"{SHIFT-*}{CBM-*}{CBM--}{CBM-POUND}\"",
       Bytes({0x99, 0x22, 0xC0, 0xDF, 0xDC, 0xA8, 0x22})},
      {"10 ?\"{$93}{$7}{$fF}{$41}{$61}\"", Bytes({0x99, 0x22, 0x93, 0x07, 0xFF, 0x41, 0x61, 0x22})},
      {"10 ?\"{1}{147}{255}{007}\"", Bytes({0x99, 0x22, 0x01, 0x93, 0xFF, 0x07, 0x22})},
      {"10 ?\"{3 down}{rght*2}{1 $20}{2 grey 1}{CBM-**2}\"",
       Bytes({0x99, 0x22, 0x11, 0x11, 0x11, 0x1D, 0x1D, 0x20, 0x97, 0x97, 0xDF, 0xDF, 0x22})},
      {"10 ?\"{pi}~\"", Bytes({0x99, 0x22, 0xFF, 0xFF, 0x22})},
      // A lone } is a byte like any other.
      {"10 ?\"a}\":x=}", Bytes({0x99, 0x22, 0x41, 0x7D, 0x22, 0x3A, 0x58, 0xB2, 0x7D})},
  };
  for (const auto& [line, body] : cases) {
    const Packed packed = PackOneLine(line);
    EXPECT_EQ(packed.fault, FaultPlace{}) << line;
    EXPECT_EQ(packed.body, body) << line;
  }
}

// A name never changes how the line is read: no keyword is read in it or
// across it, a quote byte from a name ends no string, and names stand in
// remarks and DATA items as they stand in strings.
TEST(ReadingNames, ANameIsOneUnit) {
  const std::pair<std::string, std::string> cases[] = {
      {"10 ?\"{$22}print\"", Bytes({0x99, 0x22, 0x22, 0x50, 0x52, 0x49, 0x4E, 0x54, 0x22})},
      {"10 go{$20}to 10", Bytes({0xCB, 0x20, 0xA4, 0x31, 0x30})},
      {"10 ?\"{rvon}\"", Bytes({0x99, 0x22, 0x12, 0x22})},  // no on in it
      {"10 rem {clr}hi", Bytes({0x8F, 0x20, 0x93, 0x48, 0x49})},
      {"10 data \"{clr}:\",{red}:? 1",
       Bytes({0x83, 0x20, 0x22, 0x93, 0x3A, 0x22, 0x2C, 0x1C, 0x3A, 0x99, 0x31})},
      {"10 x={pi}*2:y=~", Bytes({0x58, 0xB2, 0xFF, 0xAC, 0x32, 0x3A, 0x59, 0xB2, 0xFF})},
  };
  for (const auto& [line, body] : cases) {
    const Packed packed = PackOneLine(line);
    EXPECT_EQ(packed.fault, FaultPlace{}) << line;
    EXPECT_EQ(packed.body, body) << line;
  }
}

// Where the text says a name but none is meant, or a name's byte cannot stand
// where it stands, the line is left out with the place of the fault.
TEST(ReadingNames, NamesThatAreNoneMakeAnInvalidLine) {
  const std::pair<std::string, FaultPlace> cases[] = {
      {"10 ?\"{foo}\"", {LineFault::UnknownName, 6, 5}},
      {"10 ?\"{}\"", {LineFault::UnknownName, 6, 2}},
      {"10 ?\"{ clr}\"", {LineFault::UnknownName, 6, 6}},
      {"10 ?\"{{clr}\"", {LineFault::UnknownName, 6, 6}},
      {"10 ?\"{0 down}\"", {LineFault::UnknownName, 6, 8}},
      {"10 ?\"{256 down}\"", {LineFault::UnknownName, 6, 10}},
      {"10 ?\"{down*0}\"", {LineFault::UnknownName, 6, 8}},
      {"10 ?\"{256}\"", {LineFault::UnknownName, 6, 5}},
      {"10 ?\"{$100}\"", {LineFault::UnknownName, 6, 6}},
      {"10 ?\"{$g}\"", {LineFault::UnknownName, 6, 4}},
      {"10 ?\"{clr\"", {LineFault::UnclosedName, 6, 5}},
      {"10 ?\"a\":rem {clr", {LineFault::UnclosedName, 13, 4}},
      {"10 ?\"{$00}\"", {LineFault::ZeroByte, 6, 5}},
      {"10 ?\"{0}\"", {LineFault::ZeroByte, 6, 3}},
      // Outside strings, remarks and DATA items a control code is a stray byte.
      {"10 {clr}", {LineFault::StrayByte, 4, 5}},
      {"10 ?\"a\";{SHIFT-A}", {LineFault::StrayByte, 9, 9}},
      {"10 ?{red}\"a\"", {LineFault::StrayByte, 5, 5}},
      // The body limit counts program bytes: 1 + 1 + 255 + 1.
      {"10 ?\"{255 down}\"", {LineFault::BodyTooLong, 0, 0}},
  };
  for (const auto& [line, fault] : cases) {
    EXPECT_EQ(PackOneLine(line).fault, fault) << line;
  }
}

TEST(ReadingNames, WithoutTheOptionBracesAreBytes) {
  EXPECT_EQ(PackOneLine("10 ?\"{clr}~\"", {}).body,
            Bytes({0x99, 0x22, 0x7B, 0x43, 0x4C, 0x52, 0x7D, 0x7E, 0x22}));
}

TEST(CommentLines, AreSkippedWithNamesAndInvalidWithout) {
  const std::string listing = ";DEMO.PRG ==0801==\r\n   ; a note\r\n10 ?\r\n";
  const PackResult withNames = Pack(listing, kNames);
  EXPECT_EQ(withNames.program, Bytes({0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x99, 0x00, 0x00, 0x00}));
  for (const Event& event : withNames.events) EXPECT_EQ(event.kind, Event::Kind::Progress);
  EXPECT_EQ(withNames.events.back().percent, 100);

  const PackResult without = Pack(listing);
  EXPECT_EQ(without.program, withNames.program);
  std::vector<uint64_t> invalid;
  for (const Event& event : without.events) {
    if (event.kind == Event::Kind::InvalidLine) invalid.push_back(event.sourceLine);
  }
  EXPECT_EQ(invalid, (std::vector<uint64_t>{1, 2}));
}

// The program of one line `10 <body>`.
std::string ProgramOf(const std::string& body) {
  WriterState state;
  std::string program(kLoadAddressBytes);
  EXPECT_EQ(EncodeProgramLine("10 " + body, state, program), LineFault::None);
  return program + std::string(kEndMarker);
}

std::string ListedBody(const std::string& body) {
  const ListResult listed = List(ProgramOf(body), {.withNames = true});
  EXPECT_EQ(listed.end, ListEnd::Complete);
  return listed.listing.substr(3, listed.listing.size() - 5);  // no "10 ", no CR LF
}

TEST(WritingNames, BytesAsNamesLettersOrThemselves) {
  const std::pair<uint8_t, std::string> cases[] = {
      {0x93, "{clr}"},       {0x05, "{wht}"},   {0x03, "{stop}"},    {0x0D, "{return}"},
      {0xA8, "{CBM-POUND}"}, {0xDF, "{CBM-*}"}, {0xDB, "{SHIFT-+}"}, {0xA0, "{$a0}"},
      {0xDE, "{$de}"},       {0x01, "{$01}"},   {0x80, "{$80}"},     {0x7B, "{$7b}"},
      {0x7D, "{$7d}"},       {0x7E, "{$7e}"},   {0x60, "{$60}"},     {0x7F, "{$7f}"},
      {0xFF, "~"},           {0x41, "a"},       {0x5A, "z"},         {0xC1, "A"},
      {0xDA, "Z"},           {0x20, " "},       {0x40, "@"},         {0x5C, "\\"},
      {0x5E, "^"},           {0x5F, "_"},       {0x23, "#"},
  };
  for (const auto& [byte, text] : cases) {
    EXPECT_EQ(NamedByteText(byte), text) << int{byte};
    EXPECT_EQ(ListedBody(Bytes({0x22, byte, 0x22})), "\"" + text + "\"") << int{byte};
  }
}

bool IsPrintableAscii(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Every byte from 0x01 to 0xFF, in a string, a remark, a DATA item and in
// code: listed as printable ASCII, and packed back to itself wherever it is
// no keyword that the listing spells out.
TEST(WritingNames, EveryByteInEveryPlace) {
  for (int value = 0x01; value <= 0xFF; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    if (byte == 0x22) continue;  // the quote, which makes the places
    const char c = static_cast<char>(byte);
    const bool keyword = IsKeywordCode(byte);
    struct Place {
      std::string body;
      bool comesBack;  // a keyword code outside strings is spelled out
    };
    const Place places[] = {
        {std::string("\x99\"") + c + "\"", true},
        {std::string("\x8f") + c + ".", !keyword},  // a space at the end would go
        {std::string("\x83") + c + ",1", !keyword},
        {std::string("x") + c, !keyword},
    };
    for (const Place& place : places) {
      const std::string listed = ListedBody(place.body);
      EXPECT_TRUE(IsPrintableAscii(listed)) << value << ": " << listed;
      if (keyword && place.body[0] != '\x99') {
        EXPECT_NE(listed.find(KeywordListingText(byte)), std::string::npos) << value;
      }
      if (!place.comesBack) continue;
      // Remarks and DATA items gain the space of their keyword's listing text.
      std::string expected = place.body;
      if (place.body[0] == '\x8f' || place.body[0] == '\x83') expected.insert(1, " ");
      if (place.body[0] == '\x8f') expected.insert(1, " ");
      const Packed again = PackOneLine("10 " + listed);
      if (place.body[0] == 'x') {
        // In code only the bytes written by name are this option's; a name's
        // control code or byte from 0x80 up stands there as it was typed: stray.
        if (listed[1] != '{' && listed[1] != '~') continue;
        if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte != 0xFF)) {
          EXPECT_EQ(again.fault.fault, LineFault::StrayByte) << value;
          continue;
        }
      }
      EXPECT_EQ(again.body, expected) << value << ": " << listed;
    }
  }
}

// Any program whose strings hold any bytes lists as printable ASCII with
// CR LF line ends and packs back to the same bytes.
TEST(WritingNames, AnyProgramWithAnyBytesInStringsComesBack) {
  std::mt19937 random(64);
  std::uniform_int_distribution<int> stringByte(1, 255);
  std::uniform_int_distribution<int> length(0, 60);
  std::uniform_int_distribution<int> strings(1, 3);
  for (int round = 0; round < 2000; ++round) {
    WriterState state;
    std::string program(kLoadAddressBytes);
    const int lines = length(random) / 6 + 1;
    for (int line = 0; line < lines; ++line) {
      std::string body = "\x99";
      for (int s = strings(random); s > 0; --s) {
        body += '"';
        for (int n = length(random); n > 0; --n) {
          int byte = stringByte(random);
          while (byte == 0x22) byte = stringByte(random);
          body += static_cast<char>(byte);
        }
        body += "\";";
      }
      body.pop_back();
      ASSERT_EQ(EncodeProgramLine(std::to_string(line * 10) + " " + body, state, program),
                LineFault::None);
    }
    program += kEndMarker;
    const ListResult listed = List(program, {.withNames = true});
    ASSERT_EQ(listed.end, ListEnd::Complete);
    std::string text = listed.listing;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 2);
    ASSERT_TRUE(IsPrintableAscii(text)) << listed.listing;
    ASSERT_EQ(Pack(listed.listing, kNames).program, program) << listed.listing;
  }
}

// The web format: a header comment, right-aligned numbers from line 0, names.
TEST(ListingsAsTheyCirculate, WebFormatPacksByteForByte) {
  const std::string listing =
      ";WEBDEMO.PRG ==0801==\n"
      "    0 rem web demo\n"
      "   10 print\"{clr}{wht}hello{3 down}\"\n"
      "\t 20 for i=1 to 3:print\"{rvon}{CBM-A}{rvof}\";:next\n";
  const PackResult packed = Pack(listing, {.withListing = true, .withNames = true});
  EXPECT_EQ(packed.program,
            Bytes({0x01, 0x08, 0x10, 0x08, 0x00, 0x00, 0x8F, 0x20, 0x57, 0x45, 0x42, 0x20,
                   0x44, 0x45, 0x4D, 0x4F, 0x00, 0x22, 0x08, 0x0A, 0x00, 0x99, 0x22, 0x93,
                   0x05, 0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x11, 0x11, 0x11, 0x22, 0x00, 0x37,
                   0x08, 0x14, 0x00, 0x81, 0x49, 0xB2, 0x31, 0xA4, 0x33, 0x3A, 0x99, 0x22,
                   0x12, 0xB0, 0x92, 0x22, 0x3B, 0x3A, 0x82, 0x00, 0x00, 0x00}));
  // NAME.out holds the number text without the spaces before it.
  EXPECT_EQ(packed.listing.substr(0, 7), "0 \x8f WEB");
}

}  // namespace
}  // namespace c64
