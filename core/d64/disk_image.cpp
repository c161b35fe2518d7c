#include "core/d64/disk_image.h"

#include <algorithm>

#include "core/file_names.h"
#include "core/keyword_table.h"
#include "core/numbers.h"
#include "core/utf8.h"

namespace c64::d64 {

namespace {

// Indexed by the value of FileType, so the order here has to stay that of the enumerators.
constexpr std::array<std::string_view, 6> kTypeTexts{"DEL", "SEQ", "PRG", "USR", "REL", "???"};

uint8_t ByteAt(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

// Strips padding from the end alone: a pad byte inside the name stays, and a field of nothing but
// padding becomes an empty name.
std::string WithoutPadding(std::string_view field) {
  while (!field.empty() && static_cast<uint8_t>(field.back()) == kPad) field.remove_suffix(1);
  return std::string(field);
}

size_t OffsetOf(const DiskFormat& format, Place at) {
  return SectorOffset(format, at.track, at.sector);
}

// The BAM's range for `track`; none for a track it does not map.
const BamRange* RangeOf(const DiskFormat& format, uint32_t track) {
  for (const BamRange& range : format.bamRanges) {
    if (range.firstTrack != 0 && track >= range.firstTrack && track <= range.lastTrack) {
      return &range;
    }
  }
  return nullptr;
}

size_t CountByte(const DiskFormat& format, const BamRange& range, uint32_t track) {
  return OffsetOf(format, range.countSector) + range.countAt +
         size_t{range.countStride} * (track - range.firstTrack);
}

size_t MapByte(const DiskFormat& format, const BamRange& range, uint32_t track) {
  return OffsetOf(format, range.mapSector) + range.mapAt +
         size_t{range.mapStride} * (track - range.firstTrack);
}

bool IsBamSector(const DiskFormat& format, Place at) {
  return at.track != 0 && std::find(format.bam.begin(), format.bam.end(), at) != format.bam.end();
}

// One bit per sector of the whole image.
class SectorSet {
 public:
  SectorSet(const DiskFormat& format, uint8_t tracks)
      : format_(format), bits_(SectorsBefore(format, tracks + 1u), false) {}
  bool Has(Place at) const { return bits_[Index(at)]; }
  void Add(Place at) { bits_[Index(at)] = true; }

 private:
  size_t Index(Place at) const { return SectorsBefore(format_, at.track) + at.sector; }
  const DiskFormat& format_;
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
  } else if (to.sector >= SectorsOnTrack(*layout.format, to.track)) {
    fault.kind = ImageFault::Kind::BadSector;
  } else if (IsBamSector(*layout.format, to)) {
    fault.kind = ImageFault::Kind::IntoBam;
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
  SectorSet seen(*layout.format, layout.tracks);
  Place from;
  Place at = start;
  for (;;) {
    const ImageFault fault = CheckLink(layout, reserved, seen, from, at);
    if (fault.kind != ImageFault::Kind::None) return fault;
    seen.Add(at);
    const std::string_view sector = image.substr(OffsetOf(*layout.format, at), kSectorSize);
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

// Follows the directory's chain on its track, handing each sector's place
// and bytes to `take`.
template <typename Take>
ImageFault WalkDirectory(std::string_view image, const DiskFormat& format, Take take) {
  std::array<bool, kMostSectors> seen{};
  const uint8_t track = format.firstDirectory.track;
  Place at = format.firstDirectory;
  for (;;) {
    seen[at.sector] = true;
    const std::string_view sector = image.substr(OffsetOf(format, at), kSectorSize);
    take(at, sector);
    const Place next{ByteAt(sector, 0), ByteAt(sector, 1)};
    if (next.track == 0) return {};
    ImageFault fault{ImageFault::Kind::None, at, next};
    if (next.track != track) {
      fault.kind = ImageFault::Kind::DirectoryLeavesTrack;
    } else if (next.sector >= SectorsOnTrack(format, track)) {
      fault.kind = ImageFault::Kind::BadSector;
    } else if (IsBamSector(format, next)) {
      fault.kind = ImageFault::Kind::DirectoryIntoBam;
    } else if (seen[next.sector]) {
      fault.kind = ImageFault::Kind::DirectoryWithoutEnd;
    }
    if (fault.kind != ImageFault::Kind::None) return fault;
    at = next;
  }
}

// The header, the BAM and the directory's sectors (those read up to a fault
// of its chain): a file's chain that runs into one of them is broken.
SectorSet DirectorySectors(std::string_view image, const ImageLayout& layout) {
  SectorSet sectors(*layout.format, layout.tracks);
  for (const Place at : layout.format->bam) {
    if (at.track != 0) sectors.Add(at);
  }
  WalkDirectory(image, *layout.format, [&](Place at, std::string_view) { sectors.Add(at); });
  return sectors;
}

std::string PlaceText(Place at) {
  return "track " + NumberToText(at.track) + " sector " + NumberToText(at.sector);
}

// Tracks for files, nearest the directory first (17, 19, 16, 20, ... on a
// .d64): every track the BAM maps but the directory's and a held one.
std::vector<uint8_t> TracksForFiles(const DiskFormat& format) {
  std::vector<uint8_t> order;
  const int middle = format.firstDirectory.track;
  for (int distance = 1; distance < 2 * kMostSectors + 2; ++distance) {
    for (const int track : {middle - distance, middle + distance}) {
      if (track >= 1 && track != format.heldTrack &&
          RangeOf(format, static_cast<uint32_t>(track)) != nullptr) {
        order.push_back(static_cast<uint8_t>(track));
      }
    }
  }
  return order;
}

// The BAM of an image being written: its bitmap, with the sectors that some
// chain holds kept apart so that a wrong BAM never gives them away.
class Allocation {
 public:
  Allocation(std::string& image, const ImageLayout& layout)
      : image_(image),
        format_(*layout.format),
        held_(*layout.format, layout.tracks),
        trackOrder_(TracksForFiles(*layout.format)) {}

  bool BamFree(Place at) const {
    const BamRange* range = RangeOf(format_, at.track);
    return range != nullptr &&
           (ByteAt(image_, MapByte(format_, *range, at.track) + at.sector / 8u) >> (at.sector % 8) &
            1) != 0;
  }
  bool Free(Place at) const { return BamFree(at) && !held_.Has(at); }
  void Hold(Place at) { held_.Add(at); }
  bool Holds(Place at) const { return held_.Has(at); }
  void SetFree(Place at, bool free) {
    const BamRange* range = RangeOf(format_, at.track);
    if (range == nullptr) return;  // a track the BAM does not map keeps its bytes
    const auto bit = static_cast<uint8_t>(1u << (at.sector % 8));
    char& byte = image_[MapByte(format_, *range, at.track) + at.sector / 8u];
    byte = static_cast<char>(free ? (static_cast<uint8_t>(byte) | bit)
                                  : (static_cast<uint8_t>(byte) & ~bit));
    // The count follows the bitmap on every track touched.
    uint8_t count = 0;
    for (uint8_t s = 0; s < SectorsOnTrack(format_, at.track); ++s) {
      if (BamFree({at.track, s})) ++count;
    }
    image_[CountByte(format_, *range, at.track)] = static_cast<char>(count);
  }

  // The first free sector of `track` from `sector` on, round the track.
  std::optional<Place> FreeFrom(uint8_t track, uint32_t sector) const {
    return FirstFrom(track, sector, [&](Place at) { return Free(at); });
  }
  // The same for a new directory sector: on a track held whole, any sector
  // that is not the directory's yet.
  std::optional<Place> FreeForDirectory(uint8_t track, uint32_t sector) const {
    if (!format_.directoryTrackHeld) return FreeFrom(track, sector);
    return FirstFrom(track, sector, [&](Place at) { return !held_.Has(at); });
  }

  uint32_t FreeForFiles() const {
    uint32_t count = 0;
    for (const uint8_t track : trackOrder_) {
      for (uint8_t s = 0; s < SectorsOnTrack(format_, track); ++s) {
        count += Free({track, s}) ? 1u : 0u;
      }
    }
    return count;
  }

  const std::vector<uint8_t>& TrackOrder() const { return trackOrder_; }
  const DiskFormat& Format() const { return format_; }

 private:
  template <typename Usable>
  std::optional<Place> FirstFrom(uint8_t track, uint32_t sector, Usable usable) const {
    const uint8_t sectors = SectorsOnTrack(format_, track);
    for (uint32_t step = 0; step < sectors; ++step) {
      const Place at{track, static_cast<uint8_t>((sector + step) % sectors)};
      if (usable(at)) return at;
    }
    return std::nullopt;
  }

  std::string& image_;
  const DiskFormat& format_;
  SectorSet held_;
  std::vector<uint8_t> trackOrder_;
};

// The sectors for a file of `count` blocks in the drive's order: on a track
// every tenth sector on a .d64 (the next free one from there), then the next
// track.
std::vector<Place> TakeSectors(Allocation& allocation, uint32_t count) {
  std::vector<Place> taken;
  size_t trackIndex = 0;
  uint32_t sector = 0;
  while (taken.size() < count) {
    const uint8_t track = allocation.TrackOrder()[trackIndex];
    if (const std::optional<Place> at = allocation.FreeFrom(track, sector)) {
      allocation.SetFree(*at, false);
      taken.push_back(*at);
      sector = at->sector + allocation.Format().fileInterleave;
    } else {
      ++trackIndex;  // the caller counted the free blocks: there is a next track
      sector = 0;
    }
  }
  return taken;
}

// Fills the whole field, so nothing of a longer earlier name is left behind.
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

// The header, the BAM, the directory's sectors and a held track are no
// file's: held, whatever the BAM says. Returns the directory's sectors in its
// chain's order.
std::vector<Place> HoldDirectory(std::string_view image, const ImageLayout& layout,
                                 Allocation& allocation) {
  const DiskFormat& format = *layout.format;
  for (const Place at : format.bam) {
    if (at.track != 0) allocation.Hold(at);
  }
  // (A held directory's track: its sectors are the directory's as it grows.)
  if (format.heldTrack != 0 && format.heldTrack <= layout.tracks &&
      format.heldTrack != format.firstDirectory.track) {
    for (uint8_t s = 0; s < SectorsOnTrack(format, format.heldTrack); ++s) {
      allocation.Hold({format.heldTrack, s});
    }
  }
  std::vector<Place> directorySectors;
  WalkDirectory(image, format, [&](Place at, std::string_view) {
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
    if (fault.kind == ImageFault::Kind::IntoDirectory || fault.kind == ImageFault::Kind::IntoBam) {
      return fault;
    }
  }
  return {};
}

// The file replaced gives its sectors back, those no other file shares (and
// none of a track held whole).
void GiveBack(std::string_view image, const ImageLayout& layout, const SectorSet& reserved,
              const DirectoryEntry& replaced, Allocation& allocation) {
  WalkChain(image, layout, reserved, replaced.start, [&](Place at, std::string_view) {
    if (!allocation.Holds(at) && at.track != layout.format->heldTrack) {
      allocation.SetFree(at, true);
    }
  });
}

// A new file's entry: the first unused one, else one in a new directory
// sector (on a .d64 every third sector on from the last), linked after it;
// none when the directory's track has no sector left.
std::optional<size_t> UnusedEntry(std::string& out, Allocation& allocation,
                                  const std::vector<Place>& directorySectors) {
  const DiskFormat& format = allocation.Format();
  for (const Place at : directorySectors) {
    for (size_t slot = 0; slot < EntryLayout::kPerSector; ++slot) {
      const size_t offset = OffsetOf(format, at) + slot * EntryLayout::kSize;
      if (ByteAt(out, offset + EntryLayout::kType) == 0) return offset;
    }
  }
  const Place last = directorySectors.back();
  const std::optional<Place> next =
      allocation.FreeForDirectory(last.track, last.sector + format.directoryInterleave);
  if (!next) return std::nullopt;
  allocation.SetFree(*next, false);
  allocation.Hold(*next);
  const size_t lastOffset = OffsetOf(format, last);
  out[lastOffset] = static_cast<char>(next->track);
  out[lastOffset + 1] = static_cast<char>(next->sector);
  const size_t entryOffset = OffsetOf(format, *next);
  out.replace(entryOffset, kSectorSize, kSectorSize, '\0');
  out[entryOffset + 1] = static_cast<char>(0xFF);
  return entryOffset;
}

// The file's bytes into `sectors`, each linked to the next; the last one's
// link says how far its bytes go.
void WriteChain(std::string& out, const DiskFormat& format, const std::vector<Place>& sectors,
                std::string_view bytes) {
  for (size_t i = 0; i < sectors.size(); ++i) {
    const size_t at = OffsetOf(format, sectors[i]);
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
  const size_t sectorCount = SectorsBefore(*layout.format, layout.tracks + 1u);
  for (size_t index = 0; index < sectorCount; ++index) {
    const size_t at = index * kSectorSize;
    if (image.compare(at, kSectorSize, out, at, kSectorSize) != 0) {
      out[sectorCount * kSectorSize + index] = static_cast<char>(kNoError);
    }
  }
}

}  // namespace

// Only an exact match counts; a file one byte longer or shorter has no layout.
std::optional<ImageLayout> LayoutOfSize(size_t bytes) {
  for (const ImageLayout& layout : kLayouts) {
    if (layout.bytes == bytes) return layout;
  }
  return std::nullopt;
}

const DiskFormat& FormatOfName(std::string_view name) {
  for (const DiskFormat* format : kFormats) {
    if (HasExtension(name, format->extension)) return *format;
  }
  return kD64;
}

std::string_view FileTypeText(FileType type) {
  return kTypeTexts[static_cast<size_t>(type)];
}

// The type is in the low bits and flags are in the others: 0x82 gives 2, a PRG. Values without a
// name of their own become Unknown, which keeps FileTypeText's index inside its table.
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
      return "its size is none of a disk image's (.d64, .d71, .d81)";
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
      return from + " links to " + PlaceText(fault.to) + ", into the directory";
    case Kind::PastEnd:
      return "its data runs past the end of the archive";
    case Kind::IntoBam:
      return from + " links to " + PlaceText(fault.to) + ", into the BAM";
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
  const DiskFormat& format = *layout->format;
  const std::string_view header = image.substr(OffsetOf(format, format.header), kSectorSize);
  directory.diskName = WithoutPadding(header.substr(format.diskNameAt, kNameLength));
  directory.diskId = std::string(header.substr(format.diskIdAt, BamLayout::kIdLength));
  for (const BamRange& range : format.bamRanges) {
    for (uint32_t track = range.firstTrack; range.firstTrack != 0 && track <= range.lastTrack;
         ++track) {
      if (track != format.firstDirectory.track) {
        directory.blocksFree += ByteAt(image, CountByte(format, range, track));
      }
    }
  }
  directory.fault = WalkDirectory(image, format, [&](Place at, std::string_view sector) {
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
          .offset = OffsetOf(format, at) + slot * EntryLayout::kSize,
      });
    }
  });
  return directory;
}

bool IsImage(std::string_view image) {
  const std::optional<ImageLayout> layout = LayoutOfSize(image.size());
  if (!layout) return false;
  // An image of zeros, or a file that merely has an image's size, has
  // neither the format's mark nor the link to the directory.
  const DiskFormat& format = *layout->format;
  const size_t header = OffsetOf(format, format.header);
  return ByteAt(image, header + BamLayout::kFormat) == format.formatMark ||
         (ByteAt(image, header + BamLayout::kDirectoryLink) == format.firstDirectory.track &&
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

std::string FormatImage(std::string_view diskName, std::string_view diskId,
                        const DiskFormat& format) {
  const auto layout = std::find_if(kLayouts.begin(), kLayouts.end(), [&](const ImageLayout& l) {
    return l.format == &format && !l.errorBytes;
  });
  std::string image(layout->bytes, '\0');
  const size_t header = OffsetOf(format, format.header);
  image[header + BamLayout::kDirectoryLink] = static_cast<char>(format.firstDirectory.track);
  image[header + BamLayout::kDirectoryLink + 1] = static_cast<char>(format.firstDirectory.sector);
  image[header + BamLayout::kFormat] = static_cast<char>(format.formatMark);
  image[header + BamLayout::kFormat + 1] = static_cast<char>(format.sidesMark);
  for (size_t at = format.padFirst; at <= format.padLast; ++at) {
    image[header + at] = static_cast<char>(kPad);
  }
  WriteName(image, header + format.diskNameAt, diskName.substr(0, kNameLength));
  const auto writeId = [&](size_t at) {
    for (size_t i = 0; i < BamLayout::kIdLength; ++i) {
      image[at + i] = i < diskId.size() ? diskId[i] : static_cast<char>(kPad);
    }
  };
  writeId(header + format.diskIdAt);
  image.replace(header + format.dosTypeAt, format.dosType.size(), format.dosType);
  // The BAM's own sectors past the header (a 1581's): linked one to the
  // next, each with the format's mark, its complement, the ID and the
  // drive's I/O byte.
  std::vector<Place> bamSectors;
  for (const Place at : format.bam) {
    if (at.track != 0 && at != format.header) bamSectors.push_back(at);
  }
  if (format.directoryTrackHeld) {
    for (size_t i = 0; i < bamSectors.size(); ++i) {
      const size_t at = OffsetOf(format, bamSectors[i]);
      const bool last = i + 1 == bamSectors.size();
      image[at] = static_cast<char>(last ? 0 : bamSectors[i + 1].track);
      image[at + 1] = static_cast<char>(last ? 0xFF : bamSectors[i + 1].sector);
      image[at + 2] = static_cast<char>(format.formatMark);
      image[at + 3] = static_cast<char>(~format.formatMark);
      writeId(at + 4);
      image[at + 6] = static_cast<char>(0xC0);
    }
  }
  // Every track the BAM maps free, then the held track taken whole.
  for (const BamRange& range : format.bamRanges) {
    for (uint32_t track = range.firstTrack; range.firstTrack != 0 && track <= range.lastTrack;
         ++track) {
      const bool held = track == format.heldTrack;
      const uint8_t sectors = SectorsOnTrack(format, track);
      image[CountByte(format, range, track)] = static_cast<char>(held ? 0 : sectors);
      for (uint32_t byte = 0; byte < range.mapBytes; ++byte) {
        const uint32_t bits = std::min<uint32_t>(8, sectors > byte * 8 ? sectors - byte * 8 : 0);
        image[MapByte(format, range, track) + byte] =
            static_cast<char>(held ? 0 : (1u << bits) - 1);
      }
    }
  }
  // The first directory sector, empty: its link ends the chain.
  image[OffsetOf(format, format.firstDirectory) + 1] = static_cast<char>(0xFF);
  Allocation allocation(image, *layout);
  for (const Place at : format.bam) {
    if (at.track != 0) allocation.SetFree(at, false);
  }
  allocation.SetFree(format.firstDirectory, false);
  return image;
}

// Rounds up, with at least one block: 0 and 254 bytes need 1, and 255 need 2. An empty file still
// needs a sector for its directory entry to point to.
uint32_t BlocksFor(size_t size) {
  return static_cast<uint32_t>(std::max<size_t>(1, (size + kDataPerSector - 1) / kDataPerSector));
}

// Compares byte for byte, case included and without wildcards; of several entries with the same
// name the first is found.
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
  const std::vector<Place> directorySectors = HoldDirectory(image, directory.layout, allocation);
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
  WriteChain(out, *directory.layout.format, sectors, bytes);
  WriteEntry(out, *entryOffset, name, sectors.front(), result.blocksNeeded);
  if (directory.layout.errorBytes) MarkWrittenSectorsGood(image, directory.layout, out);
  result.image = std::move(out);
  return result;
}

// Gives capitals for small and capital letters alike, and "-" for what a disk name should not
// hold: "my:file" becomes "MY-FILE". An empty name stays empty.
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

// Makes a file name for the host from letters, digits, "-" and "_" alone. `taken` is read and
// extended, so one list has to be passed through all calls for the same set of files.
std::string ListingName(std::string_view storedName, std::vector<std::string>& taken) {
  std::string name;
  for (const char stored : storedName.substr(0, kNameLength)) {
    const char c = static_cast<char>(MapLetterToText(static_cast<uint8_t>(stored)));
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    name += kept ? c : '_';
  }
  if (name.empty()) name.push_back('_');
  // Names that differ only in case count as the same, because some file systems would let one
  // overwrite the other.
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
  // The number is always added to the first form: after "a" come "a_2" and "a_3", never "a_2_3".
  for (int number = 2; isTaken(candidate); ++number) candidate = name + "_" + NumberToText(number);
  taken.push_back(candidate);
  return candidate;
}

// For display only: each stored byte gives one character, with "?" for those outside printable
// ASCII, so different names can look alike.
std::string NameAsListed(std::string_view storedName) {
  std::string name;
  for (const char stored : storedName) {
    const uint8_t c = MapLetterToText(static_cast<uint8_t>(stored));
    name += c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
  }
  return name;
}

}  // namespace c64::d64
