#include <gtest/gtest.h>

#include "core/convert.h"
#include "tests/support/samples.h"

namespace c64 {
namespace {

using testing_support::Bytes;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;

Event Progress(int32_t percent) {
  Event event;
  event.percent = percent;
  return event;
}

Event Invalid(uint64_t count, uint64_t line, uint64_t offset, uint64_t length) {
  Event event;
  event.kind = Event::Kind::InvalidLine;
  event.errorCount = count;
  event.sourceLine = line;
  event.sourceOffset = offset;
  event.sourceLength = length;
  return event;
}

TEST(Pack, ProgramListingAndEventsInOrder) {
  // 27 bytes of sample, then "5 x" (invalid) and an empty line: 34 bytes.
  const PackResult packed = Pack(kSampleListing + "5 x\r\n\r\n", true);
  EXPECT_EQ(packed.program, kSampleProgram);
  EXPECT_EQ(packed.listing,
            "10 \x99\"HI\"\r\n20 \x89"
            "10\r\n");
  const std::vector<Event> expected = {Progress(44), Progress(79), Progress(94),
                                       Invalid(1, 3, 27, 3), Progress(100)};
  EXPECT_EQ(packed.events, expected);
  EXPECT_EQ(Pack(kSampleListing, false).listing, "");
}

TEST(Pack, EmptyAndEndedTextsGiveAnEmptyProgram) {
  for (const std::string& input : {std::string(), std::string("\x1a"
                                                              "10 x\r\n")}) {
    const PackResult packed = Pack(input, true);
    EXPECT_EQ(packed.program, Bytes({0x01, 0x08, 0x00, 0x00}));
    EXPECT_EQ(packed.listing, "");
    EXPECT_TRUE(packed.events.empty());
  }
}

TEST(Pack, ALineOverTheBoundIsAnInvalidLineAndTheNextOneCounts) {
  const std::string tooLong = "10 rem " + std::string(kLongestTextLine, 'x');
  const PackResult packed = Pack(tooLong + "\n20 print\n", false);
  EXPECT_EQ(packed.program, Bytes({0x01, 0x08, 0x07, 0x08, 0x14, 0x00, 0x99, 0x00, 0x00, 0x00}));
  const std::vector<Event> expected = {Progress(100), Invalid(1, 1, 0, tooLong.size())};
  EXPECT_EQ(packed.events, expected);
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
  const std::string listing = kSampleListing + "5 x\r\r\n30 end\r";
  const PackResult whole = Pack(listing, true);
  for (size_t pieceSize = 1; pieceSize <= listing.size(); ++pieceSize) {
    Gather gathered;
    Packer packer(listing.size(), true);
    for (size_t at = 0; at < listing.size(); at += pieceSize) {
      packer.Feed(std::string_view(listing).substr(at, pieceSize), gathered);
    }
    packer.Finish(gathered);
    EXPECT_EQ(gathered.program, whole.program) << pieceSize;
    EXPECT_EQ(gathered.listing, whole.listing) << pieceSize;
    EXPECT_EQ(gathered.events, whole.events) << pieceSize;
  }
}

}  // namespace
}  // namespace c64
