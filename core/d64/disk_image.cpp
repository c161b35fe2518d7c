#include "core/d64/disk_image.h"

#include <algorithm>

#include "core/keyword_table.h"
#include "core/numbers.h"
#include "core/utf8.h"

namespace c64::d64 {

namespace {

constexpr std::array<std::string_view, 6> kTypeTexts{"DEL", "SEQ", "PRG", "USR", "REL", "???"};

uint8_t ByteAt(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

std::string WithoutPadding(std::string_view field) {
  while (!field.empty() && static_cast<uint8_t>(field.back()) == kPad) field.remove_suffix(1);
  return std::string(field);
}

size_t BamOffset() {
  return SectorOffset(kBamPlace.track, kBamPlace.sector);
}

size_t TrackEntry(uint32_t track) {
  return BamOffset() + BamLayout::kTracks + BamLayout::kTrackEntrySize * (track - 1);
}

// One bit per sector of the whole image.
class SectorSet {
 public:
  explicit SectorSet(uint8_t tracks) : bits_(SectorsBefore(tracks + 1u), false) {}
  bool Has(Place at) const { return bits_[Index(at)]; }
  void Add(Place at) { bits_[Index(at)] = true; }

 private:
  static size_t Index(Place at) { return SectorsBefore(at.track) + at.sector; }
  std::vector<bool> bits_;
};

// Checks the link from `from` to `to` of a file's chain; None when `to` may
// be read. `reserved` holds the sectors that are no file's: the BAM and the
// directory.
ImageFault CheckLink(const ImageLayout& layout, const SectorSet& reserved, const SectorSet& seen,
                     Place from, Place to) {
  ImageFault fault{ImageFault::Kind::None, from, to};
  if (to.track == 0 || to.track > layout.tracks) {
    fault.kind = ImageFault::Kind::OffImage;
  } else if (to.sector >= SectorsOnTrack(to.track)) {
    fault.kind = ImageFault::Kind::BadSector;
  } else if (reserved.Has(to)) {
    fault.kind = ImageFault::Kind::IntoDirectory;
  } else if (seen.Has(to)) {
    fault.kind = ImageFault::Kind::Loop;
  }
  return fault;
}

// Follows a file's chain from its start, handing each sector's place and the
// bytes it holds to `take`, until its end or its fault.
template <typename Take>
ImageFault WalkChain(std::string_view image, const ImageLayout& layout, const SectorSet& reserved,
                     Place start, Take take) {
  SectorSet seen(layout.tracks);
  Place from;
  Place at = start;
  for (;;) {
    const ImageFault fault = CheckLink(layout, reserved, seen, from, at);
    if (fault.kind != ImageFault::Kind::None) return fault;
    seen.Add(at);
    const std::string_view sector = image.substr(SectorOffset(at.track, at.sector), kSectorSize);
    const Place next{ByteAt(sector, 0), ByteAt(sector, 1)};
    if (next.track == 0) {
      // The last sector holds bytes 2 to the offset in its second byte.
      const size_t end = std::max<size_t>(next.sector, kLinkSize - 1) + 1;
      take(at, sector.substr(kLinkSize, end - kLinkSize));
      return {};
    }
    take(at, sector.substr(kLinkSize));
    from = at;
    at = next;
  }
}

// Follows the directory's chain on track 18, handing each sector's place
// and bytes to `take`.
template <typename Take>
ImageFault WalkDirectory(std::string_view image, Take take) {
  std::array<bool, SectorsOnTrack(kDirectoryTrack)> seen{};
  Place at{kDirectoryTrack, kFirstDirectorySector};
  for (;;) {
    seen[at.sector] = true;
    const std::string_view sector = image.substr(SectorOffset(at.track, at.sector), kSectorSize);
    take(at, sector);
    const Place next{ByteAt(sector, 0), ByteAt(sector, 1)};
    if (next.track == 0) return {};
    ImageFault fault{ImageFault::Kind::None, at, next};
    if (next.track != kDirectoryTrack) {
      fault.kind = ImageFault::Kind::DirectoryLeavesTrack;
    } else if (next.sector >= seen.size()) {
      fault.kind = ImageFault::Kind::BadSector;
    } else if (next == kBamPlace) {
      fault.kind = ImageFault::Kind::DirectoryIntoBam;
    } else if (seen[next.sector]) {
      fault.kind = ImageFault::Kind::DirectoryWithoutEnd;
    }
    if (fault.kind != ImageFault::Kind::None) return fault;
    at = next;
  }
}

// The BAM and the directory's sectors (those read up to a fault of its
// chain): a file's chain that runs into one of them is broken.
SectorSet DirectorySectors(std::string_view image, const ImageLayout& layout) {
  SectorSet sectors(layout.tracks);
  sectors.Add(kBamPlace);
  WalkDirectory(image, [&](Place at, std::string_view) { sectors.Add(at); });
  return sectors;
}

std::string PlaceText(Place at) {
  return "track " + NumberToText(at.track) + " sector " + NumberToText(at.sector);
}

// The BAM of an image being written: its bitmap, with the sectors that some
// chain holds kept apart so that a wrong BAM never gives them away.
class Allocation {
 public:
  Allocation(std::string& image, const ImageLayout& layout) : image_(image), held_(layout.tracks) {}

  bool BamFree(Place at) const {
    return (ByteAt(image_, BitmapByte(at)) >> (at.sector % 8) & 1) != 0;
  }
  bool Free(Place at) const { return BamFree(at) && !held_.Has(at); }
  void Hold(Place at) { held_.Add(at); }
  bool Holds(Place at) const { return held_.Has(at); }
  void SetFree(Place at, bool free) {
    const auto bit = static_cast<uint8_t>(1u << (at.sector % 8));
    char& byte = image_[BitmapByte(at)];
    byte = static_cast<char>(free ? (static_cast<uint8_t>(byte) | bit)
                                  : (static_cast<uint8_t>(byte) & ~bit));
    // The count follows the bitmap on every track touched.
    uint8_t count = 0;
    for (uint8_t s = 0; s < SectorsOnTrack(at.track); ++s) {
      if (BamFree({at.track, s})) ++count;
    }
    image_[TrackEntry(at.track)] = static_cast<char>(count);
  }

  // The first free sector of `track` from `sector` on, round the track.
  std::optional<Place> FreeFrom(uint8_t track, uint32_t sector) const {
    const uint8_t sectors = SectorsOnTrack(track);
    for (uint32_t step = 0; step < sectors; ++step) {
      const Place at{track, static_cast<uint8_t>((sector + step) % sectors)};
      if (Free(at)) return at;
    }
    return std::nullopt;
  }

  uint32_t FreeForFiles() const {
    uint32_t count = 0;
    for (const uint8_t track : kTrackOrder) {
      for (uint8_t s = 0; s < SectorsOnTrack(track); ++s) count += Free({track, s}) ? 1u : 0u;
    }
    return count;
  }

  // Tracks for files, nearest the directory first: 17, 19, 16, 20, ...
  static constexpr std::array<uint8_t, BamLayout::kTracksMapped - 1> kTrackOrder = [] {
    std::array<uint8_t, BamLayout::kTracksMapped - 1> order{};
    size_t at = 0;
    for (int distance = 1; at < order.size(); ++distance) {
      if (kDirectoryTrack - distance >= 1) {
        order[at++] = static_cast<uint8_t>(kDirectoryTrack - distance);
      }
      if (kDirectoryTrack + distance <= BamLayout::kTracksMapped) {
        order[at++] = static_cast<uint8_t>(kDirectoryTrack + distance);
      }
    }
    return order;
  }();

 private:
  static size_t BitmapByte(Place at) { return TrackEntry(at.track) + 1 + at.sector / 8u; }

  std::string& image_;
  SectorSet held_;
};

// The sectors for a file of `count` blocks in the drive's order: on a track
// every tenth sector (the next free one from there), then the next track.
std::vector<Place> TakeSectors(Allocation& allocation, uint32_t count) {
  std::vector<Place> taken;
  size_t trackIndex = 0;
  uint32_t sector = 0;
  while (taken.size() < count) {
    const uint8_t track = Allocation::kTrackOrder[trackIndex];
    if (const std::optional<Place> at = allocation.FreeFrom(track, sector)) {
      allocation.SetFree(*at, false);
      taken.push_back(*at);
      sector = at->sector + kFileInterleave;
    } else {
      ++trackIndex;  // the caller counted the free blocks: there is a next track
      sector = 0;
    }
  }
  return taken;
}

void WriteName(std::string& image, size_t at, std::string_view name) {
  for (size_t i = 0; i < kNameLength; ++i) {
    image[at + i] = i < name.size() ? name[i] : static_cast<char>(kPad);
  }
}

// The steps of PutFile, in its order.

PutResult Broken(const ImageFault& fault) {
  PutResult result;
  result.outcome = PutResult::Outcome::Broken;
  result.fault = fault;
  return result;
}

// The BAM and the directory's sectors are no file's: held, whatever the BAM
// says. Returns the directory's sectors in its chain's order.
std::vector<Place> HoldDirectory(std::string_view image, Allocation& allocation) {
  allocation.Hold(kBamPlace);
  std::vector<Place> directorySectors;
  WalkDirectory(image, [&](Place at, std::string_view) {
    allocation.Hold(at);
    directorySectors.push_back(at);
  });
  return directorySectors;
}

// Every file but the one replaced keeps its sectors, whatever the BAM says.
// A chain that runs into the BAM or the directory would change with them:
// its fault, for an image that is not written.
ImageFault HoldOtherFiles(std::string_view image, const Directory& directory,
                          const SectorSet& reserved, const std::optional<DirectoryEntry>& replaced,
                          Allocation& allocation) {
  for (const DirectoryEntry& entry : directory.entries) {
    const ImageFault fault =
        WalkChain(image, directory.layout, reserved, entry.start, [&](Place at, std::string_view) {
          if (!(replaced && entry.offset == replaced->offset)) allocation.Hold(at);
        });
    if (fault.kind == ImageFault::Kind::IntoDirectory) return fault;
  }
  return {};
}

// The file replaced gives its sectors back, those no other file shares.
void GiveBack(std::string_view image, const ImageLayout& layout, const SectorSet& reserved,
              const DirectoryEntry& replaced, Allocation& allocation) {
  WalkChain(image, layout, reserved, replaced.start, [&](Place at, std::string_view) {
    if (at.track <= BamLayout::kTracksMapped && !allocation.Holds(at)) {
      allocation.SetFree(at, true);
    }
  });
}

// A new file's entry: the first unused one, else one in a new directory
// sector every third sector on from the last, linked after it; none when
// track 18 has no sector left.
std::optional<size_t> UnusedEntry(std::string& out, Allocation& allocation,
                                  const std::vector<Place>& directorySectors) {
  for (const Place at : directorySectors) {
    for (size_t slot = 0; slot < EntryLayout::kPerSector; ++slot) {
      const size_t offset = SectorOffset(at.track, at.sector) + slot * EntryLayout::kSize;
      if (ByteAt(out, offset + EntryLayout::kType) == 0) return offset;
    }
  }
  const Place last = directorySectors.back();
  const std::optional<Place> next =
      allocation.FreeFrom(kDirectoryTrack, last.sector + kDirectoryInterleave);
  if (!next) return std::nullopt;
  allocation.SetFree(*next, false);
  const size_t lastOffset = SectorOffset(last.track, last.sector);
  out[lastOffset] = static_cast<char>(next->track);
  out[lastOffset + 1] = static_cast<char>(next->sector);
  const size_t entryOffset = SectorOffset(next->track, next->sector);
  out.replace(entryOffset, kSectorSize, kSectorSize, '\0');
  out[entryOffset + 1] = static_cast<char>(0xFF);
  return entryOffset;
}

// The file's bytes into `sectors`, each linked to the next; the last one's
// link says how far its bytes go.
void WriteChain(std::string& out, const std::vector<Place>& sectors, std::string_view bytes) {
  for (size_t i = 0; i < sectors.size(); ++i) {
    const size_t at = SectorOffset(sectors[i].track, sectors[i].sector);
    const std::string_view data =
        bytes.substr(std::min(bytes.size(), i * kDataPerSector), kDataPerSector);
    out.replace(at, kSectorSize, kSectorSize, '\0');
    out.replace(at + kLinkSize, data.size(), data);
    const bool last = i + 1 == sectors.size();
    out[at] = static_cast<char>(last ? 0 : sectors[i + 1].track);
    out[at + 1] = static_cast<char>(last ? data.size() + 1 : sectors[i + 1].sector);
  }
}

// The entry at `entryOffset`: a closed PRG file `name` of `blocks` blocks
// from `start`.
void WriteEntry(std::string& out, size_t entryOffset, std::string_view name, Place start,
                uint32_t blocks) {
  out[entryOffset + EntryLayout::kType] = static_cast<char>(kClosedPrg);
  out[entryOffset + EntryLayout::kStart] = static_cast<char>(start.track);
  out[entryOffset + EntryLayout::kStart + 1] = static_cast<char>(start.sector);
  WriteName(out, entryOffset + EntryLayout::kName, name);
  std::fill_n(
      out.begin() + static_cast<std::ptrdiff_t>(entryOffset + EntryLayout::kName + kNameLength),
      EntryLayout::kBlocks - EntryLayout::kName - kNameLength, '\0');
  out[entryOffset + EntryLayout::kBlocks] = static_cast<char>(blocks & 0xFF);
  out[entryOffset + EntryLayout::kBlocks + 1] = static_cast<char>(blocks >> 8);
}

// A sector written anew reads without error, whatever its error byte said.
void MarkWrittenSectorsGood(std::string_view image, const ImageLayout& layout, std::string& out) {
  const size_t sectorCount = SectorsBefore(layout.tracks + 1u);
  for (size_t index = 0; index < sectorCount; ++index) {
    const size_t at = index * kSectorSize;
    if (image.compare(at, kSectorSize, out, at, kSectorSize) != 0) {
      out[sectorCount * kSectorSize + index] = static_cast<char>(kNoError);
    }
  }
}

}  // namespace

std::optional<ImageLayout> LayoutOfSize(size_t bytes) {
  for (const ImageLayout& layout : kLayouts) {
    if (layout.bytes == bytes) return layout;
  }
  return std::nullopt;
}

std::string_view FileTypeText(FileType type) {
  return kTypeTexts[static_cast<size_t>(type)];
}

FileType DirectoryEntry::Type() const {
  const uint8_t low = typeByte & kTypeMask;
  return low < static_cast<uint8_t>(FileType::Unknown) ? static_cast<FileType>(low)
                                                       : FileType::Unknown;
}

std::string ImageFaultText(const ImageFault& fault) {
  using Kind = ImageFault::Kind;
  const std::string from =
      fault.from.track == 0 ? std::string("the directory entry") : PlaceText(fault.from);
  switch (fault.kind) {
    case Kind::None:
      return "no fault";
    case Kind::WrongSize:
      return "its size is none of a 1541 disk image's";
    case Kind::OffImage:
      return from + " links to track " + NumberToText(fault.to.track) + ", off the image";
    case Kind::BadSector:
      return from + " links to sector " + NumberToText(fault.to.sector) + ", which track " +
             NumberToText(fault.to.track) + " does not have";
    case Kind::Loop:
      return from + " links back to " + PlaceText(fault.to) + ", a loop";
    case Kind::DirectoryLeavesTrack:
      return "the directory at " + PlaceText(fault.from) + " links to track " +
             NumberToText(fault.to.track) + ", off the directory's track";
    case Kind::IntoDirectory:
      return from + " links to " + PlaceText(fault.to) +
             (fault.to == kBamPlace ? ", into the BAM" : ", into the directory");
    case Kind::DirectoryIntoBam:
      return "the directory at " + PlaceText(fault.from) + " links to " + PlaceText(fault.to) +
             ", the BAM";
    case Kind::DirectoryWithoutEnd:
      return "the directory has no end: " + PlaceText(fault.from) + " links back to " +
             PlaceText(fault.to);
  }
  return {};
}

Directory ReadDirectory(std::string_view image) {
  Directory directory;
  const std::optional<ImageLayout> layout = LayoutOfSize(image.size());
  if (!layout) {
    directory.fault.kind = ImageFault::Kind::WrongSize;
    return directory;
  }
  directory.layout = *layout;
  const std::string_view bam = image.substr(BamOffset(), kSectorSize);
  directory.diskName = WithoutPadding(bam.substr(BamLayout::kDiskName, kNameLength));
  directory.diskId = std::string(bam.substr(BamLayout::kDiskId, BamLayout::kIdLength));
  for (uint32_t track = 1; track <= BamLayout::kTracksMapped; ++track) {
    if (track != kDirectoryTrack) directory.blocksFree += ByteAt(image, TrackEntry(track));
  }
  directory.fault = WalkDirectory(image, [&](Place at, std::string_view sector) {
    for (size_t slot = 0; slot < EntryLayout::kPerSector; ++slot) {
      const std::string_view entry = sector.substr(slot * EntryLayout::kSize, EntryLayout::kSize);
      const uint8_t type = ByteAt(entry, EntryLayout::kType);
      if (type == 0) continue;
      directory.entries.push_back({
          .typeByte = type,
          .name = WithoutPadding(entry.substr(EntryLayout::kName, kNameLength)),
          .start = {ByteAt(entry, EntryLayout::kStart), ByteAt(entry, EntryLayout::kStart + 1)},
          .blocks = static_cast<uint16_t>(ByteAt(entry, EntryLayout::kBlocks) |
                                          ByteAt(entry, EntryLayout::kBlocks + 1) << 8),
          .offset = SectorOffset(at.track, at.sector) + slot * EntryLayout::kSize,
      });
    }
  });
  return directory;
}

bool IsImage(std::string_view image) {
  if (!LayoutOfSize(image.size())) return false;
  // An image of zeros, or a file that merely has an image's size, has
  // neither the format's mark nor the link to the directory.
  return ByteAt(image, BamOffset() + BamLayout::kFormat) == BamLayout::kFormatMark ||
         (ByteAt(image, BamOffset() + BamLayout::kDirectoryLink) == kDirectoryTrack &&
          ReadDirectory(image).fault.kind == ImageFault::Kind::None);
}

FileContents ReadFile(std::string_view image, const DirectoryEntry& entry) {
  FileContents contents;
  const std::optional<ImageLayout> layout = LayoutOfSize(image.size());
  if (!layout) {
    contents.fault.kind = ImageFault::Kind::WrongSize;
    return contents;
  }
  contents.bytes.reserve(std::min<size_t>(entry.blocks, 1024) * kDataPerSector);
  contents.fault = WalkChain(image, *layout, DirectorySectors(image, *layout), entry.start,
                             [&](Place, std::string_view data) { contents.bytes += data; });
  return contents;
}

std::string FormatImage(std::string_view diskName, std::string_view diskId) {
  std::string image(kLayouts[0].bytes, '\0');
  const size_t bam = BamOffset();
  image[bam + BamLayout::kDirectoryLink] = static_cast<char>(kDirectoryTrack);
  image[bam + BamLayout::kDirectoryLink + 1] = static_cast<char>(kFirstDirectorySector);
  image[bam + BamLayout::kFormat] = static_cast<char>(BamLayout::kFormatMark);
  for (uint32_t track = 1; track <= BamLayout::kTracksMapped; ++track) {
    const uint8_t sectors = SectorsOnTrack(track);
    image[TrackEntry(track)] = static_cast<char>(sectors);
    for (uint32_t byte = 0; byte < 3; ++byte) {
      const uint32_t bits = std::min<uint32_t>(8, sectors > byte * 8 ? sectors - byte * 8 : 0);
      image[TrackEntry(track) + 1 + byte] = static_cast<char>((1u << bits) - 1);
    }
  }
  for (size_t at = BamLayout::kPadFirst; at <= BamLayout::kPadLast; ++at) {
    image[bam + at] = static_cast<char>(kPad);
  }
  WriteName(image, bam + BamLayout::kDiskName, diskName.substr(0, kNameLength));
  for (size_t i = 0; i < BamLayout::kIdLength; ++i) {
    image[bam + BamLayout::kDiskId + i] = i < diskId.size() ? diskId[i] : static_cast<char>(kPad);
  }
  image[bam + BamLayout::kDosType] = '2';
  image[bam + BamLayout::kDosType + 1] = 'A';
  // The first directory sector, empty: its link ends the chain.
  image[SectorOffset(kDirectoryTrack, kFirstDirectorySector) + 1] = static_cast<char>(0xFF);
  Allocation allocation(image, kLayouts[0]);
  allocation.SetFree(kBamPlace, false);
  allocation.SetFree({kDirectoryTrack, kFirstDirectorySector}, false);
  return image;
}

uint32_t BlocksFor(size_t size) {
  return static_cast<uint32_t>(std::max<size_t>(1, (size + kDataPerSector - 1) / kDataPerSector));
}

std::optional<DirectoryEntry> FindEntry(const Directory& directory, std::string_view name) {
  for (const DirectoryEntry& entry : directory.entries) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

PutResult PutFile(std::string_view image, std::string_view name, std::string_view bytes) {
  PutResult result;
  const Directory directory = ReadDirectory(image);
  if (directory.fault.kind != ImageFault::Kind::None) return Broken(directory.fault);
  name = name.substr(0, kNameLength);
  const std::optional<DirectoryEntry> replaced = FindEntry(directory, name);

  std::string out(image);
  Allocation allocation(out, directory.layout);
  const std::vector<Place> directorySectors = HoldDirectory(image, allocation);
  const SectorSet reserved = DirectorySectors(image, directory.layout);
  const ImageFault fault = HoldOtherFiles(image, directory, reserved, replaced, allocation);
  if (fault.kind != ImageFault::Kind::None) return Broken(fault);
  if (replaced) GiveBack(image, directory.layout, reserved, *replaced, allocation);

  result.blocksNeeded = BlocksFor(bytes.size());
  result.blocksFree = allocation.FreeForFiles();
  if (result.blocksNeeded > result.blocksFree) {
    result.outcome = PutResult::Outcome::DiskFull;
    return result;
  }
  const std::optional<size_t> entryOffset =
      replaced ? replaced->offset : UnusedEntry(out, allocation, directorySectors);
  if (!entryOffset) {
    result.outcome = PutResult::Outcome::DirectoryFull;
    return result;
  }
  const std::vector<Place> sectors = TakeSectors(allocation, result.blocksNeeded);
  WriteChain(out, sectors, bytes);
  WriteEntry(out, *entryOffset, name, sectors.front(), result.blocksNeeded);
  if (directory.layout.errorBytes) MarkWrittenSectorsGood(image, directory.layout, out);
  result.image = std::move(out);
  return result;
}

std::string NameOnDisk(std::string_view baseName) {
  constexpr std::string_view kReserved = "\"*?,:=@\\^_";
  std::string name;
  while (!baseName.empty() && name.size() < kNameLength) {
    const uint8_t byte = ByteAt(baseName, 0);
    size_t length = 1;
    if (byte >= 'a' && byte <= 'z') {
      name += static_cast<char>(byte - 0x20);
    } else if (byte >= 0x20 && byte <= 0x5D &&
               kReserved.find(static_cast<char>(byte)) == std::string_view::npos) {
      name += static_cast<char>(byte);
    } else {
      // A character beyond ASCII counts once, whatever its length.
      length = std::max<size_t>(1, Utf8SequenceAt(baseName).length);
      name += '-';
    }
    baseName.remove_prefix(length);
  }
  return name;
}

std::string ListingName(std::string_view storedName, std::vector<std::string>& taken) {
  std::string name;
  for (const char stored : storedName.substr(0, kNameLength)) {
    const char c = static_cast<char>(MapLetterToText(static_cast<uint8_t>(stored)));
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    name += kept ? c : '_';
  }
  if (name.empty()) name.push_back('_');
  const auto folded = [](std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return text;
  };
  const auto isTaken = [&](const std::string& candidate) {
    return std::any_of(taken.begin(), taken.end(), [&](const std::string& other) {
      return folded(other) == folded(candidate);
    });
  };
  std::string candidate = name;
  for (int number = 2; isTaken(candidate); ++number) candidate = name + "_" + NumberToText(number);
  taken.push_back(candidate);
  return candidate;
}

std::string NameAsListed(std::string_view storedName) {
  std::string name;
  for (const char stored : storedName) {
    const uint8_t c = MapLetterToText(static_cast<uint8_t>(stored));
    name += c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
  }
  return name;
}

}  // namespace c64::d64
