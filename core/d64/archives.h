// The emulators' containers of programs that are no disk: the tape archive
// (.t64) and the single program file with its name inside (.p00), read out
// of their bytes into files as a disk image's directory has them, so that
// they are listed as an image's files are. Bytes in, values out.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/d64/disk_image.h"

namespace c64::d64 {

// The bytes that tell an archive by its start: the longest signature.
inline constexpr size_t kArchiveSignatureSize = 20;

// A .t64: a 64-byte header (the signature, the count of entries at $22-$23),
// then 32-byte entries: the entry's type (0 unused, 1 a file), the file's
// type, its start and end address, the offset of its data in the archive,
// its name at 16 (16 bytes, padded with spaces or 0xA0).
struct TapeLayout {
  static constexpr size_t kHeaderSize = 64;
  static constexpr size_t kEntryCount = 0x22;
  static constexpr size_t kEntrySize = 32;
  static constexpr size_t kEntryType = 0;
  static constexpr size_t kStart = 2;
  static constexpr size_t kEnd = 4;
  static constexpr size_t kDataOffset = 8;
  static constexpr size_t kName = 16;
  static constexpr uint8_t kFileEntry = 1;
};
inline constexpr std::string_view kTapeSignatures[] = {"C64 tape image file", "C64S tape"};

// A .p00: "C64File", a zero, the name (16 bytes, padded with zeros), a zero,
// the record size; then the file as a program file is.
struct P00Layout {
  static constexpr std::string_view kSignature{"C64File\0", 8};
  static constexpr size_t kName = 8;
  static constexpr size_t kHeaderSize = 26;
};

// Whether `head` (the first bytes of a file) starts as an archive does.
bool IsArchiveStart(std::string_view head);

struct ArchiveFile {
  DirectoryEntry entry;   // its type (a program: a closed PRG), its name, its blocks
  FileContents contents;  // the load address, then the data; PastEnd when the archive ends first
};

struct Archive {
  std::string_view kind;           // "T64", "P00"
  std::vector<ArchiveFile> files;  // the entries in use, in order
};

// The archive's files; none when the bytes start as no archive.
std::optional<Archive> ReadArchive(std::string_view bytes);

}  // namespace c64::d64
