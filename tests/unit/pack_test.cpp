#include <gtest/gtest.h>

#include <algorithm>

#include "core/convert.h"
#include "tests/support/samples.h"

namespace c64 {
namespace {

using testing_support::Bytes;
using testing_support::kSampleConverted;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;

Event Progress(int32_t percent) {
  Event event;
  event.percent = percent;
  return event;
}

Event Invalid(uint64_t count, uint64_t line, uint64_t offset, uint64_t length, FaultPlace fault) {
  Event event;
  event.kind = Event::Kind::InvalidLine;
  event.errorCount = count;
  event.sourceLine = line;
  event.sourceOffset = offset;
  event.sourceLength = length;
  event.fault = fault;
  return event;
}

TEST(Pack, ProgramListingAndEventsInOrder) {
  // 27 bytes of sample, then "5 x" (invalid) and an empty line: 34 bytes.
  const PackResult packed = Pack(kSampleListing + "5 x\r\n\r\n", {.withListing = true});
  EXPECT_EQ(packed.program, kSampleProgram);
  EXPECT_EQ(packed.listing,
            "10 \x99\"HI\"\r\n20 \x89"
            "10\r\n");
  const std::vector<Event> expected = {Progress(44), Progress(79), Progress(94),
                                       Invalid(1, 3, 27, 3, {LineFault::NumberNotRising, 1, 1}),
                                       Progress(100)};
  EXPECT_EQ(packed.events, expected);
  EXPECT_EQ(Pack(kSampleListing).listing, "");
}

TEST(Pack, EmptyAndEndedTextsGiveAnEmptyProgram) {
  for (const std::string& input : {std::string(), std::string("\x1a"
                                                              "10 x\r\n")}) {
    const PackResult packed = Pack(input, {.withListing = true});
    EXPECT_EQ(packed.program, Bytes({0x01, 0x08, 0x00, 0x00}));
    EXPECT_EQ(packed.listing, "");
    EXPECT_TRUE(packed.events.empty());
  }
}

TEST(Pack, ALineOverTheBoundIsAnInvalidLineAndTheNextOneCounts) {
  const std::string tooLong = "10 rem " + std::string(kLongestTextLine, 'x');
  const PackResult packed = Pack(tooLong + "\n20 print\n");
  EXPECT_EQ(packed.program, Bytes({0x01, 0x08, 0x07, 0x08, 0x14, 0x00, 0x99, 0x00, 0x00, 0x00}));
  const std::vector<Event> expected = {
      Progress(100), Invalid(1, 1, 0, tooLong.size(), {LineFault::TextLineTooLong})};
  EXPECT_EQ(packed.events, expected);
}

// Every invalid line says why, and where in the line when a place makes it.
TEST(Pack, WhyALineIsLeftOut) {
  struct Case {
    std::string listing;  // the last line is the one left out
    PackOptions options;
    FaultPlace fault;
  };
  const Case cases[] = {
      {"print", {}, {LineFault::NoNumber}},
      {"x50 ?", {}, {LineFault::NoNumber}},
      {"64000 ?", {}, {LineFault::NumberOutOfRange, 1, 5}},
      {"10 ?\n  10 ?", {}, {LineFault::NumberNotRising, 3, 2}},
      {"10 ?\n10?", {}, {LineFault::NumberNotRising, 1, 2}},
      {"10", {}, {LineFault::EmptyBody}},
      {"10 " + std::string(251, 'x'), {}, {LineFault::BodyTooLong}},
      {std::string("10 ?\"a\0\"", 8), {}, {LineFault::ZeroByte, 7, 1}},
      {" 10 PRINT", {}, {LineFault::UpperCaseLetter, 5, 1}},
      {" 10 PRINT x", {.upperCase = true}, {LineFault::StrayByte, 11, 1}},
      {"10 ? \xc2\xabhi\xc2\xbb", {}, {LineFault::StrayByte, 6, 2}},  // « », no ASCII
      // Past typographic characters the column still counts the line's bytes:
      // “ and ” are three each, the no-break space two, the zero-width one three.
      {"10 ? \xe2\x80\x9chi\xe2\x80\x9d:PRINT", {}, {LineFault::UpperCaseLetter, 15, 1}},
      {"10 x=1\xe2\x80\x93\x01", {}, {LineFault::StrayByte, 10, 1}},
      {"\xc2\xa0 64000 ?", {}, {LineFault::NumberOutOfRange, 4, 5}},
      {"64\xe2\x80\x8b"
       "000 ?",
       {},
       {LineFault::NumberOutOfRange, 1, 8}},
      {"10 ?\"{clr}{fo}\"", {.withNames = true}, {LineFault::UnknownName, 11, 4}},
      {"10 ?\"{clr}{clr\"", {.withNames = true}, {LineFault::UnclosedName, 11, 5}},
      {"10 ~\"{clr}\";\x01", {.withNames = true}, {LineFault::StrayByte, 13, 1}},
      {"10 " + std::string(kLongestTextLine, 'x'), {}, {LineFault::TextLineTooLong}},
  };
  for (const Case& c : cases) {
    const PackResult packed = Pack(c.listing + "\r\n", c.options);
    ASSERT_FALSE(packed.events.empty());
    const Event& last = packed.events.back().kind == Event::Kind::InvalidLine
                            ? packed.events.back()
                            : packed.events[packed.events.size() - 2];
    EXPECT_EQ(last.kind, Event::Kind::InvalidLine) << c.listing.substr(0, 40);
    EXPECT_EQ(last.fault, c.fault) << c.listing.substr(0, 40);
    EXPECT_FALSE(LineFaultText(c.fault.fault).empty());
  }
}

// A listing that would fill the address space keeps the end marker inside it.
TEST(Pack, TheEndMarkerStaysInTheAddressSpace) {
  std::string listing;
  for (int number = 1; number <= 13000; ++number) listing += std::to_string(number) + " ?\n";
  const PackResult packed = Pack(listing);
  // File byte k lies at 0x07FF + k; the end marker is the last two.
  const size_t endMarkerAddress = 0x07FF + packed.program.size() - 2;
  EXPECT_LE(endMarkerAddress, 0xFFFEu);
  EXPECT_GT(endMarkerAddress + 6, 0xFFFEu);  // no room for one more line of 6 bytes
  EXPECT_EQ(packed.program.substr(packed.program.size() - 2), std::string(kEndMarker));
  EXPECT_EQ(WordAt(packed.program, packed.program.size() - 8), endMarkerAddress);  // last link
  const auto invalid = std::find_if(packed.events.begin(), packed.events.end(), [](const Event& e) {
    return e.kind == Event::Kind::InvalidLine;
  });
  ASSERT_NE(invalid, packed.events.end());
  EXPECT_EQ(invalid->fault.fault, LineFault::PastEndOfMemory);
}

// Whatever pieces the driver reads, the conversion is the same.
TEST(Packer, PiecesOfAnySizeGiveTheWholeConversion) {
  struct Gather final : ConversionSink {
    std::string program;
    std::string listing;
    std::vector<Event> events;
    void WriteProgram(std::string_view bytes) override { program += bytes; }
    void WriteListing(std::string_view bytes) override { listing += bytes; }
    void Report(const Event& event) override {
      if (event.kind == Event::Kind::Progress && !events.empty() && events.back() == event) return;
      events.push_back(event);
    }
  };
  const std::string listing = "\xef\xbb\xbf" + kSampleListing + "5 x\r\r\n30 end\r";
  const PackResult whole = Pack(listing, {.withListing = true});
  ASSERT_EQ(whole.listing, kSampleConverted + "30 \x80\r\n");
  for (size_t pieceSize = 1; pieceSize <= listing.size(); ++pieceSize) {
    Gather gathered;
    Packer packer(listing.size(), {.withListing = true});
    for (size_t at = 0; at < listing.size(); at += pieceSize) {
      packer.Feed(std::string_view(listing).substr(at, pieceSize), gathered);
    }
    packer.Finish(gathered);
    EXPECT_EQ(gathered.program, whole.program) << pieceSize;
    EXPECT_EQ(gathered.listing, whole.listing) << pieceSize;
    EXPECT_EQ(gathered.events, whole.events) << pieceSize;
  }
}

// What the page shows as the lines read: every text line up to Ctrl-Z,
// empty lines and (with names) comment lines included, the last one without
// its line end too.
TEST(Packer, CountsTheLinesRead) {
  struct Discard final : ConversionSink {
    void WriteProgram(std::string_view) override {}
    void WriteListing(std::string_view) override {}
    void Report(const Event&) override {}
  } sink;
  struct Case {
    std::string_view listing;
    uint64_t lines;
  };
  for (const Case& test : std::vector<Case>{
           {"", 0},
           {"10 a", 1},
           {"10 a\r\n", 1},
           {"10 a\r\n\r\n;name\r\nno number\n20 b", 5},
           {"10 a\r20 b\n30 c\r\n", 3},
           {"10 a\r\n\x1a"
            "20 b\r\n",
            1},
       }) {
    Packer packer(test.listing.size(), {.withNames = true});
    packer.Feed(test.listing, sink);
    packer.Finish(sink);
    EXPECT_EQ(packer.LinesRead(), test.lines) << test.listing;
  }
}

// A byte-order mark of UTF-8 costs no line and counts for the figure; one
// of UTF-16 says the file is no text to read, before anything is read.
TEST(ListingStart, ByteOrderMarks) {
  const std::pair<std::string, ListingStart> starts[] = {
      {"", ListingStart::NeedMore},
      {Bytes({0xFF}), ListingStart::NeedMore},
      {Bytes({0xFE}), ListingStart::NeedMore},
      {Bytes({0xFF, 0xFE, 0x31, 0x00}), ListingStart::Utf16},
      {Bytes({0xFE, 0xFF, 0x00, 0x31}), ListingStart::Utf16},
      {Bytes({0xFF, 0xFF}), ListingStart::Text},
      {Bytes({0xEF, 0xBB, 0xBF, 0x31}), ListingStart::Text},
      {"10 ?", ListingStart::Text},
  };
  for (const auto& [bytes, start] : starts) {
    EXPECT_EQ(CheckListingStart(bytes), start) << testing::PrintToString(bytes);
  }
  const std::string marked = "\xef\xbb\xbf" + kSampleListing;
  EXPECT_EQ(Pack(marked).program, kSampleProgram);
  for (const Event& event : Pack(marked).events) EXPECT_EQ(event.kind, Event::Kind::Progress);
  // A mark alone is no line; a mark later on is read as nothing, as a
  // zero-width character is.
  const PackResult alone = Pack("\xef\xbb\xbf");
  EXPECT_EQ(alone.program, Bytes({0x01, 0x08, 0x00, 0x00}));
  EXPECT_TRUE(alone.events.empty());
  const PackResult later = Pack(
      "10 ?\r\n\xef\xbb\xbf"
      "20 ?\r\n");
  EXPECT_EQ(later.program, Pack("10 ?\r\n20 ?\r\n").program);
  for (const Event& event : later.events) EXPECT_EQ(event.kind, Event::Kind::Progress);
}

// With reasons asked for, each invalid line carries the core's words and
// what they name, as the console's report and the page show them.
TEST(Pack, ReasonsNameWhatTheLineHolds) {
  struct Case {
    std::string line;
    PackOptions options;
    std::string reason;
  };
  const Case cases[] = {
      {"x50 ?", {}, "no line number"},
      {"64000 ?", {}, "line number 64000 out of range (0 to 63999)"},
      {"10 PRINT",
       {},
       "an upper-case letter outside strings (a listing in capitals is read with -u): \"P\""},
      {"10 ?\"{foo}\"", {.withNames = true}, "unknown control-code name: {foo}"},
      {"10 ?\"{clr\"", {.withNames = true}, "a { without its }: {clr\""},
      {"10 ?\"gr\xc3\xbc\"",
       {.withNames = true},
       "a character that the Commodore 64 does not have: \"\xc3\xbc\""},
      {"10 ?\"gr\xfc\"",
       {.withNames = true},
       "a character that the Commodore 64 does not have: the byte 0xFC"},
      {"10 x=1\x07",
       {},
       "a character outside strings that the machine would read as a code: the byte 0x07"},
      {"10", {}, "nothing after the line number"},
      // the line as it stands in the listing, typographic characters and all
      {"10 ?\xe2\x80\x9c"
       "A\xe2\x80\x9d:X",
       {},
       "an upper-case letter outside strings (a listing in capitals is read with -u): \"X\""},
      // What a reason quotes of the line is short, and never a control character.
      {"10 ?\"{\x1b[2J\x9b}\"", {.withNames = true}, "unknown control-code name: {?[2J?}"},
      {"10 ?\"{" + std::string(60, 'x'),
       {.withNames = true},
       "a { without its }: {" + std::string(39, 'x') + "..."},
  };
  for (Case c : cases) {
    c.options.withReasons = true;
    const PackResult packed = Pack(c.line, c.options);
    ASSERT_EQ(packed.events.back().kind, Event::Kind::InvalidLine) << c.line;
    EXPECT_EQ(ReasonOf(packed.events.back()), c.reason) << c.line;
  }
  // Without asking, no words are made.
  EXPECT_EQ(Pack("x").events.back().reason, "");
}

}  // namespace
}  // namespace c64
