// The disk-image reader on arbitrary images: the fuzz input is laid over a
// formatted image of its kind (.d64, .d71, .d81) from the header on (so that
// short inputs reach the directory and the chains it names), in one of the
// sizes or a wrong one; and the same bytes read as a .t64 or .p00. No chain is followed past its
// fault, no file is longer than the sectors it could hold, and a file put onto an image that reads
// comes back byte for byte while every other file stays as it was.
#include <cstdlib>
#include <string>

#include "core/d64/archives.h"
#include "core/d64/disk_image.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace d64 = c64::d64;
  if (size == 0) return 0;
  const size_t choice = data[0] % (d64::kLayouts.size() + 1);
  const d64::DiskFormat& format =
      choice < d64::kLayouts.size() ? *d64::kLayouts[choice].format : d64::kD64;
  std::string image = d64::FormatImage("FUZZ", "00", format);
  image.resize(choice < d64::kLayouts.size() ? d64::kLayouts[choice].bytes : image.size() - 1);
  const size_t start = d64::SectorOffset(format, format.header.track, format.header.sector);
  for (size_t i = 1; i < size; ++i) {
    image[(start + i - 1) % image.size()] = static_cast<char>(data[i]);
  }

  const d64::Directory directory = d64::ReadDirectory(image);
  if (choice == d64::kLayouts.size())
    Check(directory.fault.kind == d64::ImageFault::Kind::WrongSize);
  Check(directory.entries.size() <= d64::kMostSectors * d64::EntryLayout::kPerSector);
  std::vector<std::string> before;
  for (const d64::DirectoryEntry& entry : directory.entries) {
    const d64::FileContents file = d64::ReadFile(image, entry);
    Check(file.bytes.size() <= image.size() / d64::kSectorSize * d64::kDataPerSector);
    Check(!d64::ImageFaultText(file.fault).empty());
    before.push_back(file.bytes);
  }
  (void)d64::IsImage(image);
  // An archive's files hold no more than the archive, each with its load address.
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  for (const std::string_view signature :
       {std::string_view("C64S tape"), std::string_view("C64File\0", 8)}) {
    const std::string archive = std::string(signature) + std::string(raw);
    if (const std::optional<d64::Archive> read = d64::ReadArchive(archive)) {
      for (const d64::ArchiveFile& file : read->files) {
        Check(file.contents.bytes.size() <= archive.size() + 2);
      }
    }
  }

  const std::string program(image.substr(start, size % 3000));
  const d64::PutResult put = d64::PutFile(image, "FUZZED", program);
  // A directory that does not read to its end (into the BAM, say) is never written to.
  if (directory.fault.kind != d64::ImageFault::Kind::None) {
    Check(put.outcome == d64::PutResult::Outcome::Broken);
  }
  if (put.outcome != d64::PutResult::Outcome::Written) return 0;
  Check(put.image.size() == image.size());
  const d64::Directory after = d64::ReadDirectory(put.image);
  Check(after.fault.kind == d64::ImageFault::Kind::None);
  const std::optional<d64::DirectoryEntry> written = d64::FindEntry(after, "FUZZED");
  Check(written.has_value());
  const d64::FileContents back = d64::ReadFile(put.image, *written);
  Check(back.fault.kind == d64::ImageFault::Kind::None && back.bytes == program);
  // Files with sound chains keep their bytes; the one replaced may not.
  for (size_t i = 0; i < directory.entries.size(); ++i) {
    const d64::DirectoryEntry& entry = directory.entries[i];
    if (entry.name == "FUZZED" ||
        d64::ReadFile(image, entry).fault.kind != d64::ImageFault::Kind::None) {
      continue;
    }
    Check(d64::ReadFile(put.image, entry).bytes == before[i]);
  }
  return 0;
}
