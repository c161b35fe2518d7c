/*
 * Builds disk images in memory as strings, writes files into them, and checks that reading them
 * back gives the right bytes, directory entries, free counts and faults. Most tests start from
 * FormatImage, add files with the Put helper, then go through ReadDirectory to ReadFile, because
 * ReadFile needs a directory entry to know where a chain starts. Where a refusal is expected,
 * PutFile is called directly and its outcome examined. Damaged images are made by overwriting
 * single bytes at offsets from SectorOffset. The last tests cover the names given to files and the
 * notes shown about them. No state is shared between tests; each builds its own images.
 */
#include "core/d64/disk_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/d64/image_listing.h"
#include "core/notes.h"
#include "tests/support/image_bytes.h"

namespace c64::d64 {
namespace {

using Kind = ImageFault::Kind;

using testing_support::Pattern;
using testing_support::Put;

// Follows the two link bytes at the head of each sector, the next track and then the next sector.
// A track of 0 marks the last sector, which is itself in the result. The cap of 800 is above the
// 768 sectors of a 40-track image, so a looping chain still ends. Places are not checked against
// the image, so only sound chains may be passed.
std::vector<Place> Chain(const std::string& image, Place start) {
  std::vector<Place> places;
  for (Place at = start; at.track != 0 && places.size() < 800;) {
    places.push_back(at);
    const size_t offset = SectorOffset(at.track, at.sector);
    // The casts to uint8_t matter where char is signed: a link byte of 0x80 or more would
    // otherwise be negative, which the braces refuse to narrow.
    at = {static_cast<uint8_t>(image[offset]), static_cast<uint8_t>(image[offset + 1])};
  }
  return places;
}

// The byte counts from the start of the sector: 0 and 1 are the link and file data begins at 2.
// Nothing checks the place, so it must lie on the image.
void SetByte(std::string& image, Place at, size_t byte, int value) {
  image[SectorOffset(at.track, at.sector) + byte] = static_cast<char>(value);
}

TEST(DiskImage, LayoutOfTheFourSizes) {
  // Tracks 1 to 17 have 21 sectors each, so 357 sectors of 256 bytes come before track 18: 91392,
  // or 0x16500.
  EXPECT_EQ(SectorOffset(18, 0), 0x16500u);
  // SectorsBefore takes the track after the last one to give a whole disk: 357 + 7 * 19 + 6 * 18 +
  // 5 * 17 = 683. Five more tracks of 17 make the 768 below.
  EXPECT_EQ(SectorsBefore(36), 683u);
  EXPECT_EQ(SectorsBefore(41), 768u);
  for (const ImageLayout& layout : kLayouts) {
    ASSERT_TRUE(LayoutOfSize(layout.bytes)) << layout.bytes;
    EXPECT_EQ(LayoutOfSize(layout.bytes)->tracks, layout.tracks);
  }
  // Sizes must match exactly: 174847 and 174849 are one byte either side of a 35-track image, and
  // 196607 is one short of a 40-track one.
  for (const size_t wrong : {0u, 174847u, 174849u, 196607u, 200000u}) {
    EXPECT_FALSE(LayoutOfSize(wrong)) << wrong;
  }
}

TEST(DiskImage, FormattedImageIsEmptyWithNameAndId) {
  const std::string image = FormatImage("MY DISK", "00");
  ASSERT_EQ(image.size(), 174848u);
  const Directory directory = ReadDirectory(image);
  EXPECT_EQ(directory.fault, ImageFault{});
  EXPECT_EQ(directory.diskName, "MY DISK");
  EXPECT_EQ(directory.diskId, "00");
  // 683 sectors less the 19 of track 18, which are not counted as free for files.
  EXPECT_EQ(directory.blocksFree, 664u);
  EXPECT_TRUE(directory.entries.empty());
  const size_t bam = SectorOffset(18, 0);
  // The explicit length is needed because the text holds a zero byte, where a plain C string would
  // end. The first two bytes link to 18/1, the first directory sector.
  EXPECT_EQ(image.substr(bam, 4), std::string("\x12\x01\x41\x00", 4));
  // Each track has four bytes: its free count, then a bitmap with sector 0 in the lowest bit and a
  // set bit for a free sector. Here 0x15 is 21, and FF FF 1F has 21 bits set.
  EXPECT_EQ(image.substr(bam + 4, 4), std::string("\x15\xFF\xFF\x1F", 4));           // track 1
  // 0xFC clears the bits of sectors 0 and 1, the BAM and the first directory sector, so 17 of the
  // 19 are left.
  EXPECT_EQ(image.substr(bam + 4 + 17 * 4, 4), std::string("\x11\xFC\xFF\x07", 4));  // 18
  EXPECT_EQ(image.substr(bam + 4 + 34 * 4, 4), std::string("\x11\xFF\xFF\x01", 4));  // 35
  // The literals are split because a hex escape takes in every hex digit that follows it; "\xA02A"
  // would be read as a single escape.
  EXPECT_EQ(image.substr(bam + 160, 11),
            "\xA0\xA0"
            "00"
            "\xA0"
            "2A"
            "\xA0\xA0\xA0\xA0");
  EXPECT_TRUE(IsImage(image));
  // The right size is not enough: an image of zeros is refused, and so is a formatted one that has
  // lost a byte.
  EXPECT_FALSE(IsImage(std::string(174848, '\0')));
  EXPECT_FALSE(IsImage(image.substr(1)));
}

// Each size across the boundaries of a sector comes back byte for byte, its
// entry and the BAM's count right.
TEST(DiskImage, WrittenFilesReadBack) {
  // A sector carries 254 bytes after its link, so the sizes sit around 254 and 508: 254 bytes take
  // one block, 255 two, 508 two and 509 three.
  const size_t sizes[] = {0, 1, 2, 253, 254, 255, 508, 509, 30000, 65536};
  std::string image = FormatImage("T", "00");
  uint32_t used = 0;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const std::string name = "FILE" + std::to_string(i);
    image = Put(image, name, Pattern(sizes[i], i));
    used += BlocksFor(sizes[i]);
  }
  const Directory directory = ReadDirectory(image);
  ASSERT_EQ(directory.fault, ImageFault{});
  ASSERT_EQ(directory.entries.size(), std::size(sizes));
  // Ten entries need a second directory sector, but it comes from track 18 and so does not lower
  // the free count.
  EXPECT_EQ(directory.blocksFree, 664u - used);
  for (size_t i = 0; i < std::size(sizes); ++i) {
    const DirectoryEntry& entry = directory.entries[i];
    EXPECT_EQ(entry.name, "FILE" + std::to_string(i));
    // 0x82 is the closed bit with type 2, a PRG, which is what a newly written file gets.
    EXPECT_EQ(entry.typeByte, 0x82);
    EXPECT_EQ(entry.blocks, BlocksFor(sizes[i]));
    const FileContents contents = ReadFile(image, entry);
    EXPECT_EQ(contents.fault, ImageFault{});
    EXPECT_EQ(contents.bytes, Pattern(sizes[i], i)) << sizes[i];
  }
}

// Files start on track 17, every tenth sector, then 19, 16, 20; the
// directory grows every third sector on track 18.
TEST(DiskImage, SectorsInTheDrivesOrder) {
  std::string image = Put(FormatImage("T", "00"), "A", Pattern(254 * 3));
  image = Put(image, "B", Pattern(254 * 40));
  const Directory directory = ReadDirectory(image);
  const std::vector<Place> a = Chain(image, directory.entries[0].start);
  EXPECT_EQ(a, (std::vector<Place>{{17, 0}, {17, 10}, {17, 20}}));
  const std::vector<Place> b = Chain(image, directory.entries[1].start);
  // A left 18 of track 17's 21 sectors. B takes those as b[0] to b[17], all 19 of track 19 as
  // b[18] to b[36], and its last three from track 16.
  ASSERT_EQ(b.size(), 40u);
  // Each file starts from the track's first free sector.
  EXPECT_EQ(b[0], (Place{17, 1}));
  EXPECT_EQ(b[1], (Place{17, 11}));
  EXPECT_EQ(b[17].track, 17);  // the last free one of track 17
  EXPECT_EQ(b[18], (Place{19, 0}));
  EXPECT_EQ(b[19], (Place{19, 10}));
  EXPECT_EQ(b[36].track, 19);
  EXPECT_EQ(b[37], (Place{16, 0}));

  std::string full = FormatImage("T", "00");
  std::vector<uint8_t> directorySectors;
  // A directory sector holds eight entries, and track 18 has 18 sectors besides the BAM, so 144
  // files fill the directory.
  for (int i = 0; i < 144; ++i) full = Put(full, "F" + std::to_string(i), "x");
  for (const Place at : Chain(full, {18, 1})) directorySectors.push_back(at.sector);
  // Steps of three from 1 reach 16; the next would be 19, past the last sector 18, so the search
  // goes on from the lowest free sector, 2, and later 3.
  EXPECT_EQ(directorySectors,
            (std::vector<uint8_t>{1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18}));
  EXPECT_EQ(ReadDirectory(full).entries.size(), 144u);
  // Only 144 of 664 blocks are in use here, so it is the lack of an entry, not of space, that
  // refuses the file. Replacing F7 needs no new entry and still works.
  EXPECT_EQ(PutFile(full, "ONE MORE", "x").outcome, PutResult::Outcome::DirectoryFull);
  EXPECT_EQ(PutFile(full, "F7", "new").outcome, PutResult::Outcome::Written);
}

TEST(DiskImage, ReplacingFreesTheOldSectorsFirst) {
  std::string image = Put(FormatImage("T", "00"), "A", Pattern(254 * 10));
  image = Put(image, "B", Pattern(300, 1));
  const size_t slotOfA = ReadDirectory(image).entries[0].offset;
  image = Put(image, "A", Pattern(254 * 5, 2));
  const Directory directory = ReadDirectory(image);
  ASSERT_EQ(directory.entries.size(), 2u);
  // A replaced file keeps its slot, so the order of the directory does not change.
  EXPECT_EQ(directory.entries[0].offset, slotOfA);
  EXPECT_EQ(directory.entries[0].blocks, 5);
  // A's ten old blocks are all given back: only its five new ones and B's two (300 bytes) are
  // counted.
  EXPECT_EQ(directory.blocksFree, 664u - 5 - 2);
  EXPECT_EQ(ReadFile(image, directory.entries[0]).bytes, Pattern(254 * 5, 2));
  EXPECT_EQ(ReadFile(image, directory.entries[1]).bytes, Pattern(300, 1));
}

// A full disk is a value, with the counts; a file that fits exactly fits,
// and on a full disk a file can still replace one as large.
TEST(DiskImage, TooFewFreeBlocks) {
  const std::string empty = FormatImage("T", "00");
  const std::string full = Put(empty, "BIG", Pattern(254 * 664));
  EXPECT_EQ(ReadDirectory(full).blocksFree, 0u);
  const PutResult more = PutFile(full, "MORE", "x");
  EXPECT_EQ(more.outcome, PutResult::Outcome::DiskFull);
  EXPECT_EQ(more.blocksFree, 0u);
  EXPECT_EQ(more.blocksNeeded, 1u);
  // A refused write returns no image, so a caller must look at the outcome before using it and
  // keep the image it had.
  EXPECT_TRUE(more.image.empty());
  // One byte over 664 full sectors needs a 665th block, even on an empty disk.
  const PutResult tooBig = PutFile(empty, "BIG", Pattern(254 * 664 + 1));
  EXPECT_EQ(tooBig.outcome, PutResult::Outcome::DiskFull);
  EXPECT_EQ(tooBig.blocksFree, 664u);
  EXPECT_EQ(tooBig.blocksNeeded, 665u);
  // This can only succeed if the old file's 664 blocks count as available before room for the new
  // one is sought, since no other block is free.
  const std::string again = Put(full, "BIG", Pattern(254 * 664, 3));
  EXPECT_EQ(ReadFile(again, ReadDirectory(again).entries[0]).bytes, Pattern(254 * 664, 3));
}

// A BAM that calls a file's sector free does not give it away.
TEST(DiskImage, SectorsHeldByChainsAreNeverTaken) {
  std::string image = Put(FormatImage("T", "00"), "A", Pattern(254 * 3));
  // The offset skips the BAM's 4 leading bytes, the 4 bytes of each of tracks 1 to 16, and track
  // 17's free count. A holds 17/0, so a writer that relied on the bitmap alone would start B on
  // top of it.
  image[SectorOffset(18, 0) + 4 + 16 * 4 + 1] = static_cast<char>(0xFF);  // 17/0-7 "free"
  image = Put(image, "B", Pattern(254 * 3, 1u));
  const Directory directory = ReadDirectory(image);
  EXPECT_EQ(ReadFile(image, directory.entries[0]).bytes, Pattern(254 * 3));
  EXPECT_EQ(ReadFile(image, directory.entries[1]).bytes, Pattern(254 * 3, 1u));
}

// Broken chains are followed up to their fault, never past it.
TEST(DiskImage, BrokenChainsAreFaultsWithTheirPlaces) {
  // A fills 17/0, 17/10 and 17/20 with 254 bytes each, so the sector a case changes also settles
  // how much is read before the fault.
  const std::string good = Put(FormatImage("T", "00"), "A", Pattern(254 * 3));
  struct Case {
    const char* what;
    Place at;  // the sector whose link is changed
    // A negative track means that the entry's start is changed and not a sector's link.
    int track;
    int sector;
    // The sector with the bad link still gives its own data: a fault at 17/10, the second sector,
    // leaves 508 bytes.
    size_t bytesRead;
    ImageFault fault;
    std::string text;
  };
  const Case cases[] = {
      {"off the image",
       {17, 10},
       36,
       0,
       254 * 2,
       {Kind::OffImage, {17, 10}, {36, 0}},
       "track 17 sector 10 links to track 36, off the image"},
      {"no such sector",
       {17, 0},
       17,
       21,
       254,
       {Kind::BadSector, {17, 0}, {17, 21}},
       "track 17 sector 0 links to sector 21, which track 17 does not have"},
      {"loop",
       {17, 20},
       17,
       0,
       254 * 3,
       {Kind::Loop, {17, 20}, {17, 0}},
       "track 17 sector 20 links back to track 17 sector 0, a loop"},
      // The BAM and the directory are no file's sectors: their bytes are never read as its.
      {"into the BAM",
       {17, 10},
       18,
       0,
       254 * 2,
       {Kind::IntoBam, {17, 10}, {18, 0}},
       "track 17 sector 10 links to track 18 sector 0, into the BAM"},
      {"into the directory",
       {17, 0},
       18,
       1,
       254,
       {Kind::IntoDirectory, {17, 0}, {18, 1}},
       "track 17 sector 0 links to track 18 sector 1, into the directory"},
      {"start off the image",
       {18, 1},
       -1,
       0,
       0,
       {Kind::OffImage, {0, 0}, {0, 0}},
       "the directory entry links to track 0, off the image"},
  };
  for (const Case& c : cases) {
    std::string image = good;
    if (c.track < 0) {
      // Works on the sector's first bytes because A is the only file, so its entry is the first in
      // 18/1.
      SetByte(image, c.at, EntryLayout::kStart, 0);  // the entry's start track
    } else {
      SetByte(image, c.at, 0, c.track);
      SetByte(image, c.at, 1, c.sector);
    }
    const Directory directory = ReadDirectory(image);
    ASSERT_EQ(directory.entries.size(), 1u) << c.what;
    const FileContents contents = ReadFile(image, directory.entries[0]);
    EXPECT_EQ(contents.fault, c.fault) << c.what;
    EXPECT_EQ(contents.bytes, Pattern(254 * 3).substr(0, c.bytesRead)) << c.what;
    EXPECT_EQ(ImageFaultText(contents.fault), c.text) << c.what;
  }

  // A chain into the BAM or the directory would change with them: nothing is written.
  for (const auto& [sector, text] :
       {std::pair{1, "track 17 sector 10 links to track 18 sector 1, into the directory"},
        std::pair{0, "track 17 sector 10 links to track 18 sector 0, into the BAM"}}) {
    std::string crossed = good;
    SetByte(crossed, {17, 10}, 0, 18);
    SetByte(crossed, {17, 10}, 1, sector);
    // B has nothing to do with the damaged chain, yet the write is refused: one file's chain into
    // these sectors stops writing to the whole image.
    const PutResult put = PutFile(crossed, "B", "x");
    EXPECT_EQ(put.outcome, PutResult::Outcome::Broken);
    EXPECT_EQ(ImageFaultText(put.fault), text);
  }

  // On a 40-track image the tracks past 35 are on it.
  std::string wide = good + std::string(196608 - good.size(), '\0');
  // 17/20 was the last sector of A and full, so linking it onward keeps all its 254 bytes and adds
  // a fourth sector. 40/16 is the last sector of track 40.
  SetByte(wide, {17, 20}, 0, 40);
  SetByte(wide, {17, 20}, 1, 16);
  SetByte(wide, {40, 16}, 0, 0);
  // In a last sector the second byte is the position of the last byte in use, so 3 means that
  // bytes 2 and 3 are data.
  SetByte(wide, {40, 16}, 1, 3);
  SetByte(wide, {40, 16}, 2, 'z');
  SetByte(wide, {40, 16}, 3, '!');
  const FileContents far = ReadFile(wide, ReadDirectory(wide).entries[0]);
  EXPECT_EQ(far.fault, ImageFault{});
  EXPECT_EQ(far.bytes, Pattern(254 * 3) + "z!");

  // A sector of track 18 that neither the BAM nor the directory holds may be
  // a file's, as images made to use the whole disk have them.
  std::string onTrack18 = good;
  // With a single file the directory takes up only 18/1, so 18/5 is in neither the BAM nor the
  // directory's chain.
  SetByte(onTrack18, {17, 20}, 0, 18);
  SetByte(onTrack18, {17, 20}, 1, 5);
  SetByte(onTrack18, {18, 5}, 0, 0);
  SetByte(onTrack18, {18, 5}, 1, 2);
  SetByte(onTrack18, {18, 5}, 2, '!');
  const FileContents kept = ReadFile(onTrack18, ReadDirectory(onTrack18).entries[0]);
  EXPECT_EQ(kept.fault, ImageFault{});
  EXPECT_EQ(kept.bytes, Pattern(254 * 3) + "!");
}

TEST(DiskImage, BrokenDirectoriesKeepWhatWasRead) {
  std::string good = FormatImage("T", "00");
  for (int i = 0; i < 9; ++i) good = Put(good, "F" + std::to_string(i), "x");  // two sectors
  struct Case {
    int track;
    int sector;
    ImageFault fault;
    std::string text;
  };
  const Case cases[] = {
      {19,
       0,
       {Kind::DirectoryLeavesTrack, {18, 4}, {19, 0}},
       "the directory at track 18 sector 4 links to track 19, off the directory's track"},
      {18,
       19,
       {Kind::BadSector, {18, 4}, {18, 19}},
       "track 18 sector 4 links to sector 19, which track 18 does not have"},
      {18,
       1,
       {Kind::DirectoryWithoutEnd, {18, 4}, {18, 1}},
       "the directory has no end: track 18 sector 4 links back to track 18 sector 1"},
      {18,
       0,
       {Kind::DirectoryIntoBam, {18, 4}, {18, 0}},
       "the directory at track 18 sector 4 links to track 18 sector 0, the BAM"},
  };
  for (const Case& c : cases) {
    std::string image = good;
    // 18/4 is the directory's second and last sector, three on from 18/1. Its link is followed
    // only after its own entry is read, so all nine entries survive each fault.
    SetByte(image, {18, 4}, 0, c.track);
    SetByte(image, {18, 4}, 1, c.sector);
    const Directory directory = ReadDirectory(image);
    EXPECT_EQ(directory.fault, c.fault) << c.text;
    EXPECT_EQ(ImageFaultText(directory.fault), c.text);
    EXPECT_EQ(directory.entries.size(), 9u) << c.text;
    // What could be read is still returned, but nothing is written to an image whose directory is
    // at fault.
    EXPECT_EQ(PutFile(image, "NEW", "x").outcome, PutResult::Outcome::Broken) << c.text;
  }
  const Directory wrongSize = ReadDirectory(good + "x");
  EXPECT_EQ(wrongSize.fault.kind, Kind::WrongSize);
  EXPECT_EQ(ImageFaultText(wrongSize.fault),
            "its size is none of a disk image's (.d64, .d71, .d81)");
  EXPECT_EQ(PutFile(good + "x", "NEW", "x").outcome, PutResult::Outcome::Broken);
}

// An image with error bytes keeps them but for the sectors written, which
// read well then; the tracks past 35 are left alone.
TEST(DiskImage, ImagesWithErrorBytesAndFortyTracks) {
  for (const ImageLayout& layout : kLayouts) {
    if (layout.format != &kD64) continue;  // the other kinds: disk_kinds_test.cpp
    std::string image = FormatImage("T", "00");
    // The sectors of the whole image, 683 for 35 tracks or 768 for 40, found by asking for the
    // track after the last.
    const size_t sectors = SectorsBefore(layout.tracks + 1u);
    // A new image has 35 tracks, so this adds 21760 filler bytes for 40 tracks and none for 35.
    // The filler shows up any change to the added tracks.
    image += std::string(sectors * kSectorSize - image.size(), '\x55');
    if (layout.errorBytes) image += std::string(sectors, '\x05');  // a checksum error each
    ASSERT_EQ(image.size(), layout.bytes);
    const std::string written = Put(image, "P", Pattern(300));
    ASSERT_EQ(written.size(), layout.bytes);
    // With 35 tracks both sides are empty and the check holds trivially.
    EXPECT_EQ(written.substr(174848, sectors * kSectorSize - 174848),
              image.substr(174848, sectors * kSectorSize - 174848));
    const Directory directory = ReadDirectory(written);
    EXPECT_EQ(directory.layout.tracks, layout.tracks);
    EXPECT_EQ(ReadFile(written, directory.entries[0]).bytes, Pattern(300));
    if (!layout.errorBytes) continue;
    std::string errors(sectors, '\x05');
    // The four sectors a 300-byte file touches: the BAM, the directory and the file's two. Error
    // bytes lie in sector order, so 17/10 is at 16 * 21 + 10 = 346.
    for (const Place at : {Place{18, 0}, Place{18, 1}, Place{17, 0}, Place{17, 10}}) {
      errors[SectorsBefore(at.track) + at.sector] = '\x01';
    }
    EXPECT_EQ(written.substr(sectors * kSectorSize), errors);
  }
}

TEST(DiskImage, NamesBothWays) {
  const std::pair<std::string, std::string> onDisk[] = {
      {"hello", "HELLO"}, {"My Prog", "MY PROG"},  {"a,b:c*d?", "A-B-C-D-"},
      {"x_y@z", "X-Y-Z"}, {"m\xC3\xBCll", "M-LL"}, {"12345678901234567890", "1234567890123456"},
  };
  // Letters become capitals, characters outside the plain set become dashes, and the name is cut
  // to 16. The two UTF-8 bytes of one accented letter give one dash, not two.
  for (const auto& [base, name] : onDisk) EXPECT_EQ(NameOnDisk(base), name) << base;

  // ListingName adds each name it gives to this list, so the rows below depend on their order: the
  // second to fourth get _2, _3 and _4 because of those before them.
  std::vector<std::string> taken;
  const std::pair<std::string, std::string> listed[] = {
      {"HELLO", "hello"},
      {"\xC8\xC5LLO", "HEllo_2"},  // case-blind, for the systems that are
      {"HELLO", "hello_3"},
      {"hello", "hello_4"},  // 0x68: as a listing shows it
      {"A B.C\"D", "a_b_c_d"},
      {"", "_"},
      {"1234567890ABCDEF", "1234567890abcdef"},
      {"-_\x0D", "-__"},
  };
  for (const auto& [stored, name] : listed) EXPECT_EQ(ListingName(stored, taken), name) << name;
  // For showing a name, an unprintable byte becomes a question mark, while a file name above gets
  // an underscore.
  EXPECT_EQ(NameAsListed("\xC1"
                         "B\x0D"
                         "1"),
            "Ab?1");
}

// What a listing of an image does with each of its files, in the words the
// console and the page both use.
TEST(ImageListing, EachFileIsListedOrNoted) {
  // A PRG's first two bytes are its load address, low byte first: 01 08 is $0801 and 00 C0 is
  // $C000.
  struct Case {
    const char* name;
    std::string bytes;
    uint8_t typeByte;
    const char* note;  // empty when the file is listed
  };
  const Case cases[] = {
      {"PROG", std::string("\x01\x08\x00\x00", 4), kClosedPrg, ""},
      {"DATA", "abc", kClosedBit | 1, "NOTE: \"data\" is a SEQ file: not listed."},
      {"ONE", "\x01", kClosedPrg, "NOTE: \"one\" holds no load address: not listed."},
      {"CODE", std::string("\x00\xC0\x60", 3), kClosedPrg,
       "NOTE: \"code\" is stored for $C000: not listed."},
  };
  std::string image = FormatImage("T", "00");
  for (const Case& c : cases) image = Put(image, c.name, c.bytes);
  const Directory before = ReadDirectory(image);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Files are written as PRG, so other types are patched into the entries afterwards. The
    // directory must then be read again, as the entries in "before" still hold the old type.
    image[before.entries[i].offset + EntryLayout::kType] = static_cast<char>(cases[i].typeByte);
  }
  const Directory directory = ReadDirectory(image);
  ASSERT_EQ(directory.entries.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const EntryPlan plan = PlanEntry(image, directory.entries[i]);
    // A file left out for its type, length or address is not a damaged one, so cut stays false
    // even where there is a note.
    EXPECT_FALSE(plan.cut) << cases[i].name;
    if (*cases[i].note == '\0') {
      EXPECT_FALSE(plan.note) << cases[i].name;
      EXPECT_EQ(plan.file.bytes, cases[i].bytes);
      continue;
    }
    ASSERT_TRUE(plan.note) << cases[i].name;
    EXPECT_EQ(NoteText(*plan.note), cases[i].note);
  }
  // An entry that starts at track 0 holds no file (the art of a directory):
  // a note, and no cut.
  std::string art = image;
  // The offsets found in image hold for art too, as it is a copy with the same layout.
  art[directory.entries[0].offset + EntryLayout::kStart] = 0;
  art[directory.entries[0].offset + EntryLayout::kStart + 1] = 0;
  art[directory.entries[0].offset + EntryLayout::kBlocks] = 0;
  const EntryPlan empty = PlanEntry(art, ReadDirectory(art).entries[0]);
  EXPECT_FALSE(empty.cut);
  ASSERT_TRUE(empty.note);
  EXPECT_EQ(NoteText(*empty.note), "NOTE: \"prog\" is an empty entry: not listed.");
  // One that starts in the directory is a broken file, never listed from there.
  art[directory.entries[0].offset + EntryLayout::kStart] = 18;
  // The block count is still 0 from the case above, so the start place alone turns an empty entry
  // into a broken one.
  art[directory.entries[0].offset + EntryLayout::kStart + 1] = 1;
  const EntryPlan intoDirectory = PlanEntry(art, ReadDirectory(art).entries[0]);
  EXPECT_TRUE(intoDirectory.cut);
  ASSERT_TRUE(intoDirectory.note);
  EXPECT_EQ(NoteText(*intoDirectory.note),
            "NOTE: \"prog\" is cut short (the directory entry links to track 18 sector 1, into "
            "the directory): not listed.");

  // A program that ends before its end marker, read whole: listed up to there.
  EXPECT_EQ(NoteText(CutListingNote(directory.entries[0], ReadFile(image, directory.entries[0]))),
            "NOTE: \"prog\" ends before its end marker: listed up to there.");
}

TEST(RunNotes, OnlyPastTheirBounds) {
  // The bound itself, 38911 bytes, still fits and gives no note; one byte more gives the first.
  EXPECT_FALSE(BasicMemoryNote("p.bas", kBasicMemory));
  EXPECT_EQ(NoteText(*BasicMemoryNote("p.bas", kBasicMemory + 1)),
            "NOTE: p.bas needs 38912 bytes of BASIC memory; a Commodore 64 has 38911.");
  EXPECT_FALSE(BytesAfterEndNote("p.txt", 0));
  EXPECT_EQ(NoteText(*BytesAfterEndNote("p.txt", 1)),
            "NOTE: 1 bytes after the end of the program are not in p.txt.");
}

}  // namespace
}  // namespace c64::d64
