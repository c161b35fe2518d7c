// The 1571's and the 1581's images as the 1541's are (read, written, their
// faults named, their BAM right), checked with a reader of the test's own;
// and the tape archives and .p00 files read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/d64/archives.h"
#include "core/d64/disk_image.h"
#include "core/d64/image_listing.h"
#include "core/notes.h"
#include "tests/support/container_fixtures.h"
#include "tests/support/image_bytes.h"
#include "tests/support/samples.h"

namespace c64::d64 {
namespace {

using Kind = ImageFault::Kind;
using testing_support::ReadImageIndependently;

using testing_support::Pattern;
using testing_support::Put;

struct KindCase {
  const DiskFormat* format;
  size_t bytes;
  unsigned blocksFree;  // on a new disk
  Place bam;            // a BAM sector that is no file's
  uint8_t offTrack;     // the first track the image does not have
};

const KindCase kKinds[] = {
    {&kD71, 349696, 1328, {53, 0}, 71},
    {&kD81, 819200, 3160, {40, 1}, 81},
};

class DiskKinds : public testing::TestWithParam<KindCase> {};

TEST_P(DiskKinds, FormattedImageReadsEmptyBothWays) {
  const KindCase& c = GetParam();
  const std::string image = FormatImage("MY DISK", "00", *c.format);
  ASSERT_EQ(image.size(), c.bytes);
  EXPECT_TRUE(IsImage(image));
  const Directory directory = ReadDirectory(image);
  EXPECT_EQ(directory.fault, ImageFault{});
  EXPECT_EQ(directory.layout.format, c.format);
  EXPECT_EQ(directory.diskName, "MY DISK");
  EXPECT_EQ(directory.diskId, "00");
  EXPECT_EQ(directory.blocksFree, c.blocksFree);
  EXPECT_TRUE(directory.entries.empty());
  const testing_support::ImageSeen seen = ReadImageIndependently(image);
  EXPECT_EQ(seen.diskName, "MY DISK");
  EXPECT_EQ(seen.faults, std::vector<std::string>{});
  EXPECT_EQ(seen.blocksFree, c.blocksFree);
  // Zeros of the size are no image.
  EXPECT_FALSE(IsImage(std::string(c.bytes, '\0')));
}

// Files written, one of them over most of the disk (side two of a .d71),
// one replaced, more than a directory sector's eight: every file reads back
// both ways and the BAM says exactly what the chains hold.
TEST_P(DiskKinds, WrittenFilesReadBackWithTheBamRight) {
  const KindCase& c = GetParam();
  std::string image = FormatImage("T", "00", *c.format);
  const std::string big = Pattern(254 * (c.blocksFree - 40), 3);
  image = Put(image, "BIG", big);
  for (size_t i = 0; i < 10; ++i) image = Put(image, "F" + std::to_string(i), Pattern(300 + i, i));
  image = Put(image, "F3", Pattern(600, 99));  // replaced: its two blocks become three
  const Directory directory = ReadDirectory(image);
  ASSERT_EQ(directory.fault, ImageFault{});
  ASSERT_EQ(directory.entries.size(), 11u);
  EXPECT_EQ(ReadFile(image, directory.entries[0]).bytes, big);
  EXPECT_EQ(ReadFile(image, directory.entries[4]).bytes, Pattern(600, 99));
  EXPECT_EQ(directory.blocksFree, c.blocksFree - (c.blocksFree - 40) - 9 * 2 - 3);
  const testing_support::ImageSeen seen = ReadImageIndependently(image);
  EXPECT_EQ(seen.faults, std::vector<std::string>{});
  EXPECT_EQ(seen.blocksFree, directory.blocksFree);
  ASSERT_EQ(seen.files.size(), 11u);
  EXPECT_EQ(seen.files[0], std::pair(std::string("BIG"), big));
  EXPECT_EQ(seen.files[10], std::pair(std::string("F9"), Pattern(309, 9)));
  // Nothing on the held track but what the format put there.
  const std::string formatted = FormatImage("T", "00", *c.format);
  const size_t held = SectorOffset(*c.format, c.format->heldTrack, 0);
  if (c.format == &kD71) {
    EXPECT_EQ(image.substr(held + kSectorSize, 18 * kSectorSize),
              formatted.substr(held + kSectorSize, 18 * kSectorSize));
  }
}

TEST_P(DiskKinds, AFullDiskIsLeftAsItWas) {
  const KindCase& c = GetParam();
  const std::string image =
      Put(FormatImage("FULL", "00", *c.format), "FILL", std::string(254 * (c.blocksFree - 2), 'x'));
  const PutResult result = PutFile(image, "MORE", Pattern(254 * 3));
  EXPECT_EQ(result.outcome, PutResult::Outcome::DiskFull);
  EXPECT_EQ(result.blocksFree, 2u);
  EXPECT_EQ(result.blocksNeeded, 3u);
  EXPECT_TRUE(result.image.empty());
  // Two blocks fit exactly, and the BAM then counts none.
  const std::string filled = Put(image, "LAST", Pattern(254 * 2));
  EXPECT_EQ(ReadDirectory(filled).blocksFree, 0u);
  EXPECT_EQ(ReadImageIndependently(filled).faults, std::vector<std::string>{});
}

// A broken chain is never followed past its fault, and named with its places.
TEST_P(DiskKinds, BrokenChainsAreNamed) {
  const KindCase& c = GetParam();
  const std::string good = Put(FormatImage("T", "00", *c.format), "A", Pattern(254 * 3));
  const DirectoryEntry entry = ReadDirectory(good).entries[0];
  const size_t first = SectorOffset(*c.format, entry.start.track, entry.start.sector);
  const Place second{static_cast<uint8_t>(good[first]), static_cast<uint8_t>(good[first + 1])};
  struct Broken {
    Place to;
    Kind kind;
  };
  for (const Broken& broken :
       {Broken{{c.offTrack, 0}, Kind::OffImage}, Broken{{entry.start.track, 45}, Kind::BadSector},
        Broken{entry.start, Kind::Loop}, Broken{c.bam, Kind::IntoBam},
        Broken{c.format->firstDirectory, Kind::IntoDirectory}}) {
    std::string image = good;
    image[first] = static_cast<char>(broken.to.track);
    image[first + 1] = static_cast<char>(broken.to.sector);
    const FileContents file = ReadFile(image, ReadDirectory(image).entries[0]);
    EXPECT_EQ(file.fault, (ImageFault{broken.kind, entry.start, broken.to}))
        << ImageFaultText(file.fault);
    EXPECT_EQ(file.bytes, Pattern(254));
    if (broken.kind == Kind::IntoBam || broken.kind == Kind::IntoDirectory) {
      EXPECT_EQ(PutFile(image, "NEW", "x").outcome, PutResult::Outcome::Broken);
    }
  }
  EXPECT_NE(second.track, 0);
  // The directory leaving its track.
  std::string image = good;
  image[SectorOffset(*c.format, c.format->firstDirectory.track, c.format->firstDirectory.sector)] =
      static_cast<char>(c.format->firstDirectory.track - 1);
  EXPECT_EQ(ReadDirectory(image).fault.kind, Kind::DirectoryLeavesTrack);
  EXPECT_EQ(PutFile(image, "NEW", "x").outcome, PutResult::Outcome::Broken);
}

// Error bytes are kept but for the sectors written, which read well then.
TEST_P(DiskKinds, ImagesWithErrorBytes) {
  const KindCase& c = GetParam();
  const size_t sectors = c.bytes / kSectorSize;
  const std::string image = FormatImage("T", "00", *c.format) + std::string(sectors, '\x05');
  ASSERT_TRUE(LayoutOfSize(image.size()));
  EXPECT_TRUE(LayoutOfSize(image.size())->errorBytes);
  const std::string written = Put(image, "P", Pattern(300));
  ASSERT_EQ(written.size(), image.size());
  const Directory directory = ReadDirectory(written);
  EXPECT_EQ(ReadFile(written, directory.entries[0]).bytes, Pattern(300));
  EXPECT_EQ(
      std::count(written.begin() + static_cast<std::ptrdiff_t>(c.bytes), written.end(), '\x01'),
      4);  // the file's two sectors, the directory's and the BAM's
}

INSTANTIATE_TEST_SUITE_P(Kinds, DiskKinds, testing::ValuesIn(kKinds),
                         [](const auto& kind) { return std::string(kind.param.format->kind); });

TEST(DiskKinds, FormatsByName) {
  EXPECT_EQ(&FormatOfName("games.D81"), &kD81);
  EXPECT_EQ(&FormatOfName("x.d71"), &kD71);
  EXPECT_EQ(&FormatOfName("x.d64"), &kD64);
  EXPECT_EQ(&FormatOfName("x.img"), &kD64);
}

TEST(Archives, TapeFilesAreReadAsAnImagesFiles) {
  const std::string second = testing_support::Bytes({0x00, 0xC0, 0x60});
  std::string tape = testing_support::TapeArchive(
      {{"HELLO", testing_support::kSampleProgram}, {"CODE", second}}, 4);
  ASSERT_TRUE(IsArchiveStart(tape));
  const std::optional<Archive> archive = ReadArchive(tape);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->kind, "T64");
  ASSERT_EQ(archive->files.size(), 2u);  // the two unused slots left out
  EXPECT_EQ(archive->files[0].entry.name, "HELLO");
  EXPECT_EQ(archive->files[0].contents.bytes, testing_support::kSampleProgram);
  EXPECT_EQ(archive->files[0].contents.fault, ImageFault{});
  EXPECT_FALSE(PlanFile(archive->files[0].entry, archive->files[0].contents).note);
  EXPECT_EQ(NoteText(*PlanFile(archive->files[1].entry, archive->files[1].contents).note),
            "NOTE: \"code\" is stored for $C000: not listed.");
  // A file whose data runs past the archive's end: what is there, and the fault.
  tape.resize(tape.size() - 1);
  const ArchiveFile cut = ReadArchive(tape)->files[1];
  EXPECT_EQ(cut.contents.bytes, second.substr(0, 2));
  EXPECT_EQ(cut.contents.fault.kind, Kind::PastEnd);
  const EntryPlan plan = PlanFile(cut.entry, cut.contents);
  EXPECT_EQ(NoteText(*plan.note), "NOTE: \"code\" is stored for $C000: not listed.");
  // The other signature, and an entry count past the archive's entries.
  std::string other = testing_support::TapeArchive({{"A", testing_support::kSampleProgram}}, 1,
                                                   "C64 tape image file");
  other[0x22] = 100;
  ASSERT_TRUE(ReadArchive(other));
  EXPECT_EQ(ReadArchive(other)->files.size(), 1u);
  EXPECT_FALSE(ReadArchive("C64 tape imagX file" + std::string(100, '\0')));
  EXPECT_TRUE(ReadArchive("C64S tape")->files.empty());
}

TEST(Archives, AP00IsOneProgramNamedInside) {
  const std::string file = testing_support::P00File("MY PROG", testing_support::kSampleProgram);
  const std::optional<Archive> archive = ReadArchive(file);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->kind, "P00");
  ASSERT_EQ(archive->files.size(), 1u);
  EXPECT_EQ(archive->files[0].entry.name, "MY PROG");
  EXPECT_EQ(archive->files[0].contents.bytes, testing_support::kSampleProgram);
  // Cut inside its header: no program, and why.
  const ArchiveFile cut = ReadArchive(file.substr(0, 20))->files[0];
  EXPECT_EQ(cut.contents.fault.kind, Kind::PastEnd);
  const EntryPlan plan = PlanFile(cut.entry, cut.contents);
  EXPECT_TRUE(plan.cut);
  EXPECT_EQ(NoteText(*plan.note),
            "NOTE: \"my prog\" is cut short (its data runs past the end of the archive): not "
            "listed.");
}

}  // namespace
}  // namespace c64::d64
