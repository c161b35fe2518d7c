// 1541 disk images (.d64): the layout defined once for the reader and the
// writer, the directory and the files read out of an image's bytes, and a
// file put onto an image. Bytes in, bytes out; no I/O, no exceptions. A
// broken chain of sectors is never followed past its fault: the fault is a
// value, with the place where it was met.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace c64::d64 {

inline constexpr size_t kSectorSize = 256;

// The drive's speed zones: the outer tracks hold more sectors.
struct Zone {
  uint8_t firstTrack;
  uint8_t lastTrack;
  uint8_t sectors;
};

struct Place {
  uint8_t track = 0;
  uint8_t sector = 0;
  bool operator==(const Place&) const = default;
};

// Where the BAM keeps the tracks `firstTrack` to `lastTrack`: each track's
// free count at `countAt` + `countStride` × (track - firstTrack) in the
// sector `countSector`, its bitmap (`mapBytes` bytes, bit S of them in order
// set when sector S is free) at `mapAt` + `mapStride` × ... in `mapSector`.
struct BamRange {
  uint8_t firstTrack;
  uint8_t lastTrack;
  Place countSector;
  uint16_t countAt;
  uint8_t countStride;
  Place mapSector;
  uint16_t mapAt;
  uint8_t mapStride;
  uint8_t mapBytes;
};

// One kind of disk image: the drive's layout of a disk, as data that the
// reader, the writer and the formatter all take.
struct DiskFormat {
  std::string_view kind;       // "D64", "D71", "D81"
  std::string_view extension;  // ".d64", ...
  std::array<Zone, 8> zones;   // the unused ones with no tracks
  Place header;                // the directory's link, the format's mark, the disk's name and ID
  uint8_t formatMark;          // at byte 2 of the header
  uint8_t sidesMark;           // at byte 3 of the header
  uint16_t diskNameAt;
  uint16_t diskIdAt;
  uint16_t dosTypeAt;  // the DOS type ("2A", "3D") after the ID
  std::string_view dosType;
  uint16_t padFirst, padLast;         // 0xA0 after the name, but for the ID and the DOS type
  Place firstDirectory;               // the directory's chain starts here, on its track
  std::array<Place, 3> bam;           // the sectors of the header and the BAM (track 0: none)
  std::array<BamRange, 2> bamRanges;  // the tracks the BAM maps (an unused one: track 0)
  uint8_t heldTrack;                  // taken whole at the format, for no file (0: none)
  bool directoryTrackHeld;  // the directory's track is taken whole: its sectors are the directory's
  uint8_t fileInterleave;   // the drive's order for new sectors
  uint8_t directoryInterleave;
};

// The 1541's disks: tracks 1-35 mapped by the BAM in 18/0 (tracks 36-40 of a
// 40-track image are kept as they are).
inline constexpr DiskFormat kD64{
    .kind = "D64",
    .extension = ".d64",
    .zones = {{{1, 17, 21}, {18, 24, 19}, {25, 30, 18}, {31, 40, 17}}},
    .header = {18, 0},
    .formatMark = 0x41,
    .sidesMark = 0x00,
    .diskNameAt = 144,
    .diskIdAt = 162,
    .dosTypeAt = 165,
    .dosType = "2A",
    .padFirst = 160,
    .padLast = 170,
    .firstDirectory = {18, 1},
    .bam = {{{18, 0}}},
    .bamRanges = {{{1, 35, {18, 0}, 4, 4, {18, 0}, 5, 4, 3}}},
    .heldTrack = 0,
    .directoryTrackHeld = false,
    .fileInterleave = 10,
    .directoryInterleave = 3,
};

// The 1571's double-sided disks: side two's tracks 36-70 in the same zones,
// their free counts at the end of 18/0 and their bitmaps in 53/0; track 53
// held for them.
inline constexpr DiskFormat kD71{
    .kind = "D71",
    .extension = ".d71",
    .zones = {{{1, 17, 21},
               {18, 24, 19},
               {25, 30, 18},
               {31, 35, 17},
               {36, 52, 21},
               {53, 59, 19},
               {60, 65, 18},
               {66, 70, 17}}},
    .header = {18, 0},
    .formatMark = 0x41,
    .sidesMark = 0x80,
    .diskNameAt = 144,
    .diskIdAt = 162,
    .dosTypeAt = 165,
    .dosType = "2A",
    .padFirst = 160,
    .padLast = 170,
    .firstDirectory = {18, 1},
    .bam = {{{18, 0}, {53, 0}}},
    .bamRanges = {{{1, 35, {18, 0}, 4, 4, {18, 0}, 5, 4, 3},
                   {36, 70, {18, 0}, 0xDD, 1, {53, 0}, 0, 3, 3}}},
    .heldTrack = 53,
    .directoryTrackHeld = false,
    .fileInterleave = 6,
    .directoryInterleave = 3,
};

// The 1581's disks: 80 tracks of 40 sectors; the header at 40/0, the BAM in
// 40/1 (tracks 1-40) and 40/2 (41-80), the directory from 40/3 on; track 40
// taken whole.
inline constexpr DiskFormat kD81{
    .kind = "D81",
    .extension = ".d81",
    .zones = {{{1, 80, 40}}},
    .header = {40, 0},
    .formatMark = 0x44,
    .sidesMark = 0x00,
    .diskNameAt = 4,
    .diskIdAt = 0x16,
    .dosTypeAt = 0x19,
    .dosType = "3D",
    .padFirst = 0x14,
    .padLast = 0x1C,
    .firstDirectory = {40, 3},
    .bam = {{{40, 0}, {40, 1}, {40, 2}}},
    .bamRanges = {{{1, 40, {40, 1}, 0x10, 6, {40, 1}, 0x11, 6, 5},
                   {41, 80, {40, 2}, 0x10, 6, {40, 2}, 0x11, 6, 5}}},
    .heldTrack = 40,
    .directoryTrackHeld = true,
    .fileInterleave = 1,
    .directoryInterleave = 1,
};

inline constexpr std::array<const DiskFormat*, 3> kFormats{&kD64, &kD71, &kD81};
inline constexpr uint8_t kMostSectors = 40;  // on a track of any kind

constexpr uint8_t SectorsOnTrack(const DiskFormat& format, uint32_t track) {
  for (const Zone& zone : format.zones) {
    if (track >= zone.firstTrack && track <= zone.lastTrack) return zone.sectors;
  }
  return 0;
}

// Sectors of all tracks before `track`: its first sector's index.
constexpr uint32_t SectorsBefore(const DiskFormat& format, uint32_t track) {
  uint32_t count = 0;
  for (uint32_t t = 1; t < track; ++t) count += SectorsOnTrack(format, t);
  return count;
}

constexpr size_t SectorOffset(const DiskFormat& format, uint32_t track, uint32_t sector) {
  return kSectorSize * (SectorsBefore(format, track) + sector);
}

// The same for a 1541 image.
inline constexpr uint8_t kMostTracks = 40;
constexpr uint8_t SectorsOnTrack(uint32_t track) {
  return SectorsOnTrack(kD64, track);
}
constexpr uint32_t SectorsBefore(uint32_t track) {
  return SectorsBefore(kD64, track);
}
constexpr size_t SectorOffset(uint32_t track, uint32_t sector) {
  return SectorOffset(kD64, track, sector);
}

// The sizes an image may have: a .d64 of 35 or 40 tracks, a .d71 of 70, a
// .d81 of 80, each with or without one error byte per sector appended. Any
// other size is no image.
struct ImageLayout {
  uint32_t bytes;
  uint8_t tracks;
  bool errorBytes;
  const DiskFormat* format = &kD64;
};
inline constexpr std::array<ImageLayout, 8> kLayouts{{
    {174848, 35, false, &kD64},
    {175531, 35, true, &kD64},
    {196608, 40, false, &kD64},
    {197376, 40, true, &kD64},
    {349696, 70, false, &kD71},
    {351062, 70, true, &kD71},
    {819200, 80, false, &kD81},
    {822400, 80, true, &kD81},
}};
static_assert(SectorOffset(36, 0) == 174848 && SectorOffset(41, 0) == 196608);
static_assert(SectorOffset(36, 0) + SectorsBefore(36) == 175531);
static_assert(SectorOffset(41, 0) + SectorsBefore(41) == 197376);
static_assert(SectorOffset(kD71, 71, 0) == 349696 && SectorsBefore(kD71, 71) == 1366);
static_assert(SectorOffset(kD71, 53, 0) == 174848 + SectorOffset(18, 0));
static_assert(SectorOffset(kD81, 81, 0) == 819200 && SectorsBefore(kD81, 81) == 3200);

// The largest image: a file longer than this is none.
inline constexpr uint32_t kLargestImage = kLayouts.back().bytes;

std::optional<ImageLayout> LayoutOfSize(size_t bytes);

// The format whose extension ends `name`, whatever its case; .d64 for any
// other name.
const DiskFormat& FormatOfName(std::string_view name);

// The error byte of a sector that reads well.
inline constexpr uint8_t kNoError = 0x01;

// Every sector's first two bytes link to the next (track, sector); track 0
// ends the chain, and then the second byte is the offset of the last byte used.
inline constexpr size_t kLinkSize = 2;
inline constexpr size_t kDataPerSector = kSectorSize - kLinkSize;

inline constexpr uint8_t kDirectoryTrack = 18;
inline constexpr uint8_t kFirstDirectorySector = 1;
inline constexpr uint8_t kPad = 0xA0;  // fills names and the BAM's gaps
inline constexpr size_t kNameLength = 16;

// The block availability map of a 1541 image, track 18 sector 0.
struct BamLayout {
  static constexpr size_t kDirectoryLink = 0;
  static constexpr size_t kFormat = 2;
  static constexpr uint8_t kFormatMark = 0x41;  // 'A'
  static constexpr size_t kTracks = 4;          // four bytes per track 1-35
  static constexpr size_t kTrackEntrySize = 4;  // free count, then a bitmap, bit S for sector S
  static constexpr uint8_t kTracksMapped = 35;
  static constexpr size_t kDiskName = 144;
  static constexpr size_t kDiskId = 162;
  static constexpr size_t kIdLength = 2;
  static constexpr size_t kDosType = 165;                   // "2A"
  static constexpr size_t kPadFirst = 160, kPadLast = 170;  // 0xA0 apart from ID and DOS type
};
static_assert(BamLayout::kTracks + BamLayout::kTracksMapped * BamLayout::kTrackEntrySize ==
              BamLayout::kDiskName);

// A directory sector: its link, then eight entries of 32 bytes (the first
// two bytes of each entry after the first are unused).
struct EntryLayout {
  static constexpr size_t kSize = 32;
  static constexpr size_t kPerSector = 8;
  static constexpr size_t kType = 2;
  static constexpr size_t kStart = 3;
  static constexpr size_t kName = 5;
  static constexpr size_t kBlocks = 30;
};
static_assert(EntryLayout::kSize * EntryLayout::kPerSector == kSectorSize);

// The drive's order for new sectors: files on the track nearest the
// directory first, every tenth sector; the directory every third.
inline constexpr uint8_t kFileInterleave = 10;
inline constexpr uint8_t kDirectoryInterleave = 3;

enum class FileType : uint8_t { Del, Seq, Prg, Usr, Rel, Unknown };
inline constexpr uint8_t kTypeMask = 0x07;
inline constexpr uint8_t kClosedBit = 0x80;
inline constexpr uint8_t kLockedBit = 0x40;
inline constexpr uint8_t kClosedPrg = kClosedBit | 2;
std::string_view FileTypeText(FileType type);  // "DEL", "SEQ", ...

inline constexpr Place kBamPlace{kDirectoryTrack, 0};

// What stops a chain from being followed. `from` is the sector whose link
// is at fault (track 0: the link is the directory entry's, the file's start);
// `to` is where it points.
struct ImageFault {
  enum class Kind : uint8_t {
    None,
    WrongSize,             // none of the sizes
    OffImage,              // a track the image does not have
    BadSector,             // a sector number its track does not have
    Loop,                  // a sector already in the chain
    DirectoryLeavesTrack,  // the directory links off its track
    DirectoryWithoutEnd,   // the directory comes back to one of its sectors
    DirectoryIntoBam,      // the directory links to the BAM's sector
    IntoDirectory,         // a file's chain runs into a directory sector
    IntoBam,               // a file's chain runs into the header or the BAM
    PastEnd,               // an archive's file runs past the archive's end
  };
  Kind kind = Kind::None;
  Place from;
  Place to;
  bool operator==(const ImageFault&) const = default;
};

// The fault in words, with its places ("track 17 sector 3 links to track 41,
// off the image").
std::string ImageFaultText(const ImageFault& fault);

struct DirectoryEntry {
  uint8_t typeByte = 0;
  std::string name;  // as stored, the padding left off
  Place start;
  uint16_t blocks = 0;
  size_t offset = 0;  // of the entry in the image

  FileType Type() const;
};

struct Directory {
  ImageLayout layout{};  // its format too
  std::string diskName;  // as stored, the padding left off
  std::string diskId;
  uint32_t blocksFree = 0;              // as the BAM counts them, the directory's track left out
  std::vector<DirectoryEntry> entries;  // those in use, in order
  ImageFault fault;                     // why the directory was not read to its end
};

// The directory of an image; with a fault (the wrong size, a broken chain),
// the entries read before it.
Directory ReadDirectory(std::string_view image);

// Whether the bytes are an image by their content: one of the sizes, and a
// BAM with the format's mark, or one that links to the directory and a
// directory that reads to its end.
bool IsImage(std::string_view image);

struct FileContents {
  std::string bytes;  // with a fault, those read before it
  ImageFault fault;
};
// The file's chain up to its end or its fault; a link into the BAM or a
// sector of the directory is a fault (a free sector of track 18 is the file's).
FileContents ReadFile(std::string_view image, const DirectoryEntry& entry);

// A new formatted image of the kind (a 35-track .d64 unless told): every
// sector free but the header, the BAM, the first directory sector and a track
// held whole, the disk name and ID as given (cut to fit).
std::string FormatImage(std::string_view diskName, std::string_view diskId,
                        const DiskFormat& format = kD64);

// Blocks a file of `size` bytes takes: at least one.
uint32_t BlocksFor(size_t size);

struct PutResult {
  enum class Outcome : uint8_t { Written, DiskFull, DirectoryFull, Broken };
  Outcome outcome = Outcome::Written;
  std::string image;        // Written: the new image
  uint32_t blocksFree = 0;  // DiskFull: free blocks the file may take
  uint32_t blocksNeeded = 0;
  ImageFault fault;  // Broken: why the image cannot be written
};

// Puts `bytes` on the image as the closed PRG file `name` (stored bytes, at
// most 16), replacing a file of that name (whose sectors are freed first).
// The error bytes of the sectors it writes, where the image has them, say
// that they read well.
// Sectors go in the drive's order; a sector that the BAM calls free but a
// file's chain holds is never taken. The image given is left as it was.
PutResult PutFile(std::string_view image, std::string_view name, std::string_view bytes);

// The first entry of that name, if any.
std::optional<DirectoryEntry> FindEntry(const Directory& directory, std::string_view name);

// A file's base name as the directory stores it: letters in upper case
// (0x41-0x5A), a character DOS would read as a pattern or separator as `-`,
// at most 16 bytes.
std::string NameOnDisk(std::string_view baseName);

// A directory name as a listing's file name, without `.txt`: letters as a
// listing writes them, every other character but digits, `-` and `_` as `_`,
// at most 16. `taken` holds the names given so far (compared without regard
// to case); a name already there gets `_2`, `_3`, ... and is added.
std::string ListingName(std::string_view storedName, std::vector<std::string>& taken);

// A stored name for a message: letters as a listing writes them, bytes
// without a printable form as `?`.
std::string NameAsListed(std::string_view storedName);

}  // namespace c64::d64
