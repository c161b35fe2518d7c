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
inline constexpr std::array<Zone, 4> kZones{
    {{1, 17, 21}, {18, 24, 19}, {25, 30, 18}, {31, 40, 17}}};
inline constexpr uint8_t kMostTracks = 40;

constexpr uint8_t SectorsOnTrack(uint32_t track) {
  for (const Zone& zone : kZones) {
    if (track >= zone.firstTrack && track <= zone.lastTrack) return zone.sectors;
  }
  return 0;
}

// Sectors of all tracks before `track`: its first sector's index.
constexpr uint32_t SectorsBefore(uint32_t track) {
  uint32_t count = 0;
  for (uint32_t t = 1; t < track; ++t) count += SectorsOnTrack(t);
  return count;
}

constexpr size_t SectorOffset(uint32_t track, uint32_t sector) {
  return kSectorSize * (SectorsBefore(track) + sector);
}

// The sizes an image may have: 35 or 40 tracks, each with or without one
// error byte per sector appended. Any other size is no image.
struct ImageLayout {
  uint32_t bytes;
  uint8_t tracks;
  bool errorBytes;
};
inline constexpr std::array<ImageLayout, 4> kLayouts{{
    {174848, 35, false},
    {175531, 35, true},
    {196608, 40, false},
    {197376, 40, true},
}};
static_assert(SectorOffset(36, 0) == 174848 && SectorOffset(41, 0) == 196608);
static_assert(SectorOffset(36, 0) + SectorsBefore(36) == 175531);
static_assert(SectorOffset(41, 0) + SectorsBefore(41) == 197376);

std::optional<ImageLayout> LayoutOfSize(size_t bytes);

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

// The block availability map, track 18 sector 0.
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

struct Place {
  uint8_t track = 0;
  uint8_t sector = 0;
  bool operator==(const Place&) const = default;
};
inline constexpr Place kBamPlace{kDirectoryTrack, 0};

// What stops a chain from being followed. `from` is the sector whose link
// is at fault (track 0: the link is the directory entry's, the file's start);
// `to` is where it points.
struct ImageFault {
  enum class Kind : uint8_t {
    None,
    WrongSize,             // none of the four sizes
    OffImage,              // a track the image does not have
    BadSector,             // a sector number its track does not have
    Loop,                  // a sector already in the chain
    DirectoryLeavesTrack,  // the directory links off track 18
    DirectoryWithoutEnd,   // the directory comes back to one of its sectors
    DirectoryIntoBam,      // the directory links to the BAM's sector
    IntoDirectory,         // a file's chain runs into the BAM or a directory sector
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
  ImageLayout layout{};
  std::string diskName;  // as stored, the padding left off
  std::string diskId;
  uint32_t blocksFree = 0;              // as the BAM counts them, track 18 left out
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

// A new formatted 35-track image: every sector free but the BAM and the
// first directory sector, the disk name and ID as given (cut to fit).
std::string FormatImage(std::string_view diskName, std::string_view diskId);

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
