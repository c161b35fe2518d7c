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

// The spellings of other tools, books and magazines, one or more of each
// convention: keys after C= or SHIFT or CTRL, keys by name, COMPUTE!'s and
// Ahoy!'s short names, a character alone, decimals of any width, counts glued
// on or after a colon, names joined by commas.
TEST(ReadingNames, EveryConventionsSpellings) {
  const std::pair<std::string, std::string> cases[] = {
      {"10 ?\"{cm a}{c b}{c= c}{CM @}{c pound}{c asterisk}\"",
       Bytes({0x99, 0x22, 0xB0, 0xBF, 0xBC, 0xA4, 0xA8, 0xDF, 0x22})},
      {"10 ?\"{sh a}{s z}{shift @}{sh space}{sh return}{sh ep}{sh up_arrow}{shift return}\"",
       Bytes({0x99, 0x22, 0xC1, 0xDA, 0xBA, 0xA0, 0x8D, 0xA9, 0xDE, 0x8D, 0x22})},
      {"10 ?\"{c 1}{c 8}{ct a}{ct z}\"", Bytes({0x99, 0x22, 0x81, 0x9B, 0x01, 0x1A, 0x22})},
      {"10 ?\"{rvs}x{off}{5 spaces}\"",
       Bytes({0x99, 0x22, 0x12, 0x58, 0x92, 0x20, 0x20, 0x20, 0x20, 0x20, 0x22})},
      {"10 ?\"{sc}{cd}{wh}{rv}{ro}{ss}{cl}{cr}{cu}{g1}{lb}\"",
       Bytes({0x99, 0x22, 0x93, 0x11, 0x05, 0x12, 0x92, 0xA0, 0x9D, 0x1D, 0x91, 0x97, 0x9A, 0x22})},
      {"10 ?\"{q}{Q}{.}{Q*3}{.*2}\"",
       Bytes({0x99, 0x22, 0x51, 0xD1, 0x2E, 0xD1, 0xD1, 0xD1, 0x2E, 0x2E, 0x22})},
      {"10 ?\"{  1}{09}{0147}{120*2}\"", Bytes({0x99, 0x22, 0x01, 0x09, 0x93, 0x78, 0x78, 0x22})},
      {"10 ?\"{3down}{2space}{down:2}{2 cm a}\"",
       Bytes({0x99, 0x22, 0x11, 0x11, 0x11, 0x20, 0x20, 0x11, 0x11, 0xB0, 0xB0, 0x22})},
      {"10 ?\"{CLR,3DOWN,rvson}\"", Bytes({0x99, 0x22, 0x93, 0x11, 0x11, 0x11, 0x12, 0x22})},
      // Keys by name are read as typed: the arrow up outside strings is the
      // power operator, the pound sign and the arrow left are 5C and 5F.
      {"10 x=2{arrow up}3:?\"{pound}{arrow left}{up_arrow}\"",
       Bytes({0x58, 0xB2, 0x32, 0xAE, 0x33, 0x3A, 0x99, 0x22, 0x5C, 0x5F, 0x5E, 0x22})},
      {"10 x=2{uparrow}{ep}", Bytes({0x58, 0xB2, 0x32, 0xAE, 0x5C})},
  };
  for (const auto& [line, body] : cases) {
    const Packed packed = PackOneLine(line);
    EXPECT_EQ(packed.fault, FaultPlace{}) << line;
    EXPECT_EQ(packed.body, body) << line;
  }
}

// With names a listing is text: the characters beyond ASCII that the machine
// has are read as it shows them, every other one makes its line invalid.
TEST(ReadingNames, CharactersBeyondAscii) {
  const std::pair<std::string, std::string> read[] = {
      {"10 ?\"\xc2\xa3\xe2\x86\x91\xe2\x86\x90\xcf\x80\"",
       Bytes({0x99, 0x22, 0x5C, 0x5E, 0x5F, 0xFF, 0x22})},
      {"10 x=2\xe2\x86\x91"
       "3*\xcf\x80",
       Bytes({0x58, 0xB2, 0x32, 0xAE, 0x33, 0xAC, 0xFF})},
  };
  for (const auto& [line, body] : read) {
    const Packed packed = PackOneLine(line);
    EXPECT_EQ(packed.fault, FaultPlace{}) << line;
    EXPECT_EQ(packed.body, body) << line;
  }
  const std::pair<std::string, FaultPlace> refused[] = {
      {"10 ?\"gr\xc3\xbc\xc3\x9f\"", {LineFault::NoCommodoreCharacter, 8, 2}},
      {"10 ?\"gr\xfc\"", {LineFault::NoCommodoreCharacter, 8, 1}},          // Latin-1
      {"10 rem \xc2\xabhi", {LineFault::NoCommodoreCharacter, 8, 2}},       // «
      {"10 ?\"{clr}\xe2\x80\"", {LineFault::NoCommodoreCharacter, 11, 1}},  // cut short
  };
  for (const auto& [line, fault] : refused) EXPECT_EQ(PackOneLine(line).fault, fault) << line;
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
      // A byte by name is taken as written wherever it stands, in code too:
      // a control code, a shifted letter, the code of a keyword.
      {"10 end:{del}{del}", Bytes({0x80, 0x3A, 0x14, 0x14})},
      {"10 ?\"a\";{SHIFT-A}", Bytes({0x99, 0x22, 0x41, 0x22, 0x3B, 0xC1})},
      {"10 {$99}\"a\"", Bytes({0x99, 0x22, 0x41, 0x22})},
      {"10 ?{red}\"a\"", Bytes({0x99, 0x1C, 0x22, 0x41, 0x22})},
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
      {"10 ?\"{clr,0}\"", {LineFault::ZeroByte, 6, 7}},
      // The forms of other tools have their bounds too.
      {"10 ?\"{down:0}\"", {LineFault::UnknownName, 6, 8}},
      {"10 ?\"{256down}\"", {LineFault::UnknownName, 6, 9}},
      {"10 ?\"{clr,}\"", {LineFault::UnknownName, 6, 6}},
      {"10 ?\"{clr,foo}\"", {LineFault::UnknownName, 6, 9}},
      {"10 ?\"{cm 9}\"", {LineFault::UnknownName, 6, 6}},
      {"10 ?\"{ 256}\"", {LineFault::UnknownName, 6, 6}},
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
// code: listed as printable ASCII, and packed back to itself; without -s the
// spaces in code go (remarks and DATA items come back as they were), with -s
// on both sides nothing changes.
TEST(WritingNames, EveryByteInEveryPlaceComesBack) {
  for (int value = 0x01; value <= 0xFF; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    if (byte == 0x22) continue;  // the quote, which makes the places
    const char c = static_cast<char>(byte);
    struct Place {
      std::string body;
      std::string withoutSpacesKept;  // what it packs back to without -s
    };
    const Place places[] = {
        {std::string("\x99\"") + c + "\"", std::string("\x99\"") + c + "\""},
        {std::string("\x8f") + c + ".", std::string("\x8f") + c + "."},
        {std::string("\x83") + c + ",1", std::string("\x83") + c + ",1"},
        {std::string("x") + c, byte == 0x20 ? "x" : std::string("x") + c},
        {std::string(1, c) + ":x", byte == 0x20 ? std::string(":x") : std::string(1, c) + ":x"},
    };
    for (const Place& place : places) {
      for (const bool keepSpaces : {false, true}) {
        const ListResult listed =
            List(ProgramOf(place.body), {.withNames = true, .keepSpaces = keepSpaces});
        const std::string text = listed.listing.substr(0, listed.listing.size() - 2);
        EXPECT_TRUE(IsPrintableAscii(text)) << value << ": " << text;
        const Packed again = PackOneLine(text, {.withNames = true, .keepSpaces = keepSpaces});
        EXPECT_EQ(again.body, keepSpaces ? place.body : place.withoutSpacesKept)
            << value << ": " << text;
      }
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
