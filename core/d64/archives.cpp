#include "core/d64/archives.h"

#include <algorithm>

namespace c64::d64 {

namespace {

uint8_t ByteAt(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]);
}

uint32_t WordAt(std::string_view bytes, size_t at) {
  return ByteAt(bytes, at) | uint32_t{ByteAt(bytes, at + 1)} << 8;
}

// A name without the padding after it (spaces, zeros or 0xA0).
std::string WithoutPadding(std::string_view field, std::string_view pads) {
  while (!field.empty() && pads.find(field.back()) != std::string_view::npos) {
    field.remove_suffix(1);
  }
  return std::string(field);
}

DirectoryEntry ProgramEntry(std::string name, size_t size, size_t offset) {
  return {.typeByte = kClosedPrg,
          .name = std::move(name),
          .start = {1, 0},  // a file with bytes: no entry of a directory's art
          .blocks = static_cast<uint16_t>(std::min<size_t>(BlocksFor(size), 0xFFFF)),
          .offset = offset};
}

// The tape's entries in use: the count in the header, as far as the archive
// holds entries. Each file's data runs from its offset for end - start
// bytes, cut where the archive ends.
Archive ReadTape(std::string_view bytes) {
  Archive archive{"T64", {}};
  if (bytes.size() < TapeLayout::kHeaderSize) return archive;
  const size_t count =
      std::min<size_t>(WordAt(bytes, TapeLayout::kEntryCount),
                       (bytes.size() - TapeLayout::kHeaderSize) / TapeLayout::kEntrySize);
  for (size_t index = 0; index < count; ++index) {
    const size_t at = TapeLayout::kHeaderSize + index * TapeLayout::kEntrySize;
    const std::string_view entry = bytes.substr(at, TapeLayout::kEntrySize);
    const uint8_t type = ByteAt(entry, TapeLayout::kEntryType);
    if (type == 0) continue;
    const uint32_t start = WordAt(entry, TapeLayout::kStart);
    const uint32_t end = WordAt(entry, TapeLayout::kEnd);
    const size_t offset = ByteAt(entry, TapeLayout::kDataOffset) |
                          size_t{ByteAt(entry, TapeLayout::kDataOffset + 1)} << 8 |
                          size_t{ByteAt(entry, TapeLayout::kDataOffset + 2)} << 16 |
                          size_t{ByteAt(entry, TapeLayout::kDataOffset + 3)} << 24;
    const size_t length = end > start ? end - start : 0;
    ArchiveFile file;
    file.contents.bytes = {static_cast<char>(start & 0xFF), static_cast<char>(start >> 8)};
    if (offset + length > bytes.size()) file.contents.fault.kind = ImageFault::Kind::PastEnd;
    if (offset < bytes.size()) file.contents.bytes += bytes.substr(offset, length);
    file.entry = ProgramEntry(WithoutPadding(entry.substr(TapeLayout::kName, kNameLength),
                                             std::string_view("\x20\xA0\0", 3)),
                              file.contents.bytes.size(), at);
    // A tape's file is a program; another entry (a memory snapshot) is
    // named by its type.
    if (type != TapeLayout::kFileEntry) file.entry.typeByte = kClosedBit | 5;
    archive.files.push_back(std::move(file));
  }
  return archive;
}

Archive ReadP00(std::string_view bytes) {
  ArchiveFile file;
  file.contents.bytes = std::string(bytes.substr(std::min(bytes.size(), P00Layout::kHeaderSize)));
  if (bytes.size() < P00Layout::kHeaderSize) file.contents.fault.kind = ImageFault::Kind::PastEnd;
  file.entry = ProgramEntry(
      WithoutPadding(bytes.substr(P00Layout::kName, kNameLength), std::string_view("\0\xA0", 2)),
      file.contents.bytes.size(), 0);
  return {"P00", {std::move(file)}};
}

}  // namespace

bool IsArchiveStart(std::string_view head) {
  return head.starts_with(P00Layout::kSignature) ||
         std::any_of(std::begin(kTapeSignatures), std::end(kTapeSignatures),
                     [&](std::string_view signature) { return head.starts_with(signature); });
}

std::optional<Archive> ReadArchive(std::string_view bytes) {
  if (!IsArchiveStart(bytes)) return std::nullopt;
  return bytes.starts_with(P00Layout::kSignature) ? ReadP00(bytes) : ReadTape(bytes);
}

}  // namespace c64::d64
