// Typographic characters from word processors and web pages, read as the
// ASCII they stand for wherever they stand, counted for the run's note, and
// faults placed in the bytes of the line as it stood.
#include "core/typographic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/convert.h"
#include "core/notes.h"

namespace c64 {
namespace {

std::string Utf8Of(uint32_t codePoint) {
  std::string text;
  if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
  } else {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (codePoint & 0x3F));
  return text;
}

struct Character {
  uint32_t codePoint;
  std::string ascii;
};
const std::vector<Character> kCharacters = {
    {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x2033, "\""},  {0x2018, "'"},
    {0x2019, "'"},  {0x201A, "'"},  {0x201B, "'"},  {0x2032, "'"},  {0x2010, "-"},   {0x2011, "-"},
    {0x2012, "-"},  {0x2013, "-"},  {0x2014, "-"},  {0x2212, "-"},  {0x2026, "..."}, {0x00A0, " "},
    {0x2000, " "},  {0x2001, " "},  {0x2002, " "},  {0x2003, " "},  {0x2004, " "},   {0x2005, " "},
    {0x2006, " "},  {0x2007, " "},  {0x2008, " "},  {0x2009, " "},  {0x200A, " "},   {0x202F, " "},
    {0x205F, " "},  {0x3000, " "},  {0x200B, ""},   {0x2060, ""},   {0xFEFF, ""},
};

// Each character in a string, a remark, a DATA item and in code, with and
// without names: the program its ASCII gives, and no line left out.
TEST(Typographic, EachCharacterIsReadAsItsAsciiEverywhere) {
  EXPECT_EQ(kCharacters.size(), kTypographicCharacters.size());
  for (const Character& c : kCharacters) {
    const std::string typed = Utf8Of(c.codePoint);
    std::vector<std::string> lines = {"10 ?\"a@b\"", "10 rem a@b", "10 data a@b,1", "10 x=1@2:?x"};
    if (c.ascii.find_first_not_of(' ') == std::string::npos) lines.push_back("@10@?");
    for (const std::string& line : lines) {
      std::string withCharacter = line + "\r\n";
      std::string withAscii = withCharacter;
      for (size_t at; (at = withCharacter.find('@')) != std::string::npos;) {
        withCharacter.replace(at, 1, typed);
      }
      for (size_t at; (at = withAscii.find('@')) != std::string::npos;) {
        withAscii.replace(at, 1, c.ascii);
      }
      for (const bool withNames : {false, true}) {
        const PackResult packed = Pack(withCharacter, {.withNames = withNames});
        EXPECT_EQ(packed.program, Pack(withAscii, {.withNames = withNames}).program)
            << std::hex << c.codePoint << " in " << line;
        for (const Event& event : packed.events) {
          EXPECT_EQ(event.kind, Event::Kind::Progress) << std::hex << c.codePoint << " " << line;
        }
      }
    }
  }
  // Others beyond ASCII are read as before: the pound sign with names, the
  // horizontal bar (U+2015) and guillemets never.
  EXPECT_EQ(Pack("10 ?\"\xc2\xa3\"", {.withNames = true}).program, Pack("10 ?\"\\\"").program);
  for (const std::string line : {"10 x=1\xe2\x80\x95"
                                 "2",
                                 "10 ?\xc2\xab\"a\""}) {
    EXPECT_EQ(Pack(line).events.back().kind, Event::Kind::InvalidLine) << line;
  }
}

struct Read {
  TypographicReading reading;
  std::string program;
};

Read PackReading(std::string_view listing, PackOptions options = {}) {
  class Keep final : public ConversionSink {
   public:
    void WriteProgram(std::string_view bytes) override { program += bytes; }
    void WriteListing(std::string_view) override {}
    void Report(const Event&) override {}
    std::string program;
  } sink;
  Packer packer(listing.size(), options);
  // In pieces of three bytes: a character cut between pieces is read whole.
  for (size_t at = 0; at < listing.size(); at += 3) packer.Feed(listing.substr(at, 3), sink);
  packer.Finish(sink);
  return {packer.Typographic(), sink.program};
}

// The count goes over every line read as a program line, packed or left out;
// blank lines and comments are none. The first character is kept as it stood.
TEST(Typographic, CountedWithTheFirstAndWhatItWasReadAs) {
  const Read read = PackReading(
      "\xc2\xa0\r\n"               // blank: no line, not counted
      ";\xe2\x80\x9c comment\r\n"  // a comment with names: not counted
      "10 x=1\xe2\x80\x93"
      "2\r\n"                               // –
      "20 ?\xe2\x80\x9chi\xe2\x80\x9d\r\n"  // “ ”
      "20 ?\xe2\x80\xa6\r\n",               // … on a line left out
      {.withNames = true});
  EXPECT_EQ(read.reading.count, 4u);
  EXPECT_EQ(read.reading.first, "\xe2\x80\x93");
  EXPECT_EQ(read.reading.firstReadAs, "-");
  EXPECT_EQ(read.program, Pack("10 x=1-2\r\n20 ?\"hi\"\r\n").program);
  EXPECT_EQ(PackReading("10 ?\"a\"\r\n").reading.count, 0u);
}

TEST(Typographic, TheNoteSaysHowManyAndTheFirst) {
  EXPECT_FALSE(TypographicNote("prog.txt", {}));
  EXPECT_EQ(NoteText(*TypographicNote("prog.txt", {1, "\xe2\x80\x99", "'"})),
            "NOTE: 1 typographic character of `prog.txt` was read as ASCII (\xe2\x80\x99 as ').");
  const Read read = PackReading("10 ?\xe2\x80\x9chi\xe2\x80\x9d\xe2\x80\xa6\r\n");
  const std::optional<Note> note = TypographicNote("web.txt", read.reading);
  ASSERT_TRUE(note);
  EXPECT_EQ(note->name, "web.txt");
  EXPECT_EQ(NoteText(*note),
            "NOTE: 3 typographic characters of `web.txt` were read as ASCII (\xe2\x80\x9c as \").");
}

}  // namespace
}  // namespace c64
