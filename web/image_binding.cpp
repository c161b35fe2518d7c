// The page's way to disk images (.d64, .d71, .d81) and archives (.t64, .p00): an image's directory
// and every BASIC program on it listed, as `baslist IMAGE` lists them, with the NOTE lines it
// writes for the other files.
#include <array>
#include <string>
#include <vector>

#include "core/convert.h"
#include "core/d64/archives.h"
#include "core/d64/disk_image.h"
#include "core/d64/image_listing.h"
#include "core/file_names.h"
#include "core/numbers.h"
#include "core/program_format.h"
#include "web/binding.h"

namespace web {

namespace {

namespace d64 = c64::d64;

struct WebImageEntry {
  WebText name;  // as a listing writes it
  WebText type;  // "PRG", "SEQ", ...
  uint32_t typeByte;
  uint32_t blocks;
  WebText listingName;  // NAME.txt; empty when not listed
  WebText listing;
  WebText note;  // the NOTE line for the file, when there is one
};

struct WebImage {
  uint32_t isImage;  // 0: no image by its size and content, to be listed as a program
  uint32_t broken;   // the directory cannot be read to its end: nothing listed
  WebText fault;     // why, in the core's words
  WebText diskName;  // as a listing writes it
  WebText diskId;
  uint32_t blocksFree;
  uint32_t tracks;
  uint32_t entryCount;
  uint32_t entriesPointer;  // WebImageEntry[entryCount]
};

struct KeptImage {
  std::vector<WebImageEntry> entries;
  std::vector<std::string> texts;  // what the records point at; reserved, so they stay put
  WebImage result{};
};

}  // namespace

void AppendImagePlaces(std::string& layout) {
  static constexpr FieldPlace kPlaces[] = {
      WEB_FIELD(WebImageEntry, name),
      WEB_FIELD(WebImageEntry, type),
      WEB_FIELD(WebImageEntry, typeByte),
      WEB_FIELD(WebImageEntry, blocks),
      WEB_FIELD(WebImageEntry, listingName),
      WEB_FIELD(WebImageEntry, listing),
      WEB_FIELD(WebImageEntry, note),
      WEB_SIZE(WebImageEntry),
      WEB_FIELD(WebImage, isImage),
      WEB_FIELD(WebImage, broken),
      WEB_FIELD(WebImage, fault),
      WEB_FIELD(WebImage, diskName),
      WEB_FIELD(WebImage, diskId),
      WEB_FIELD(WebImage, blocksFree),
      WEB_FIELD(WebImage, tracks),
      WEB_FIELD(WebImage, entryCount),
      WEB_FIELD(WebImage, entriesPointer),
  };
  AppendPlaces(kPlaces, std::size(kPlaces), layout);
}

}  // namespace web

extern "C" {

// An image's directory and its programs' listings, with `options` (WebOption
// bits) as for one program. An image is known as the console knows it: by
// its size first, then by its content.
__attribute__((export_name("web_image"))) const web::WebImage* web_image(const char* input,
                                                                         uint32_t size,
                                                                         uint32_t options) {
  namespace d64 = c64::d64;
  using web::TextOf;
  using web::Word;
  static web::KeptImage kept;
  kept = web::KeptImage{};
  web::WebImage& result = kept.result;
  const std::string_view image(input, size);
  const std::optional<d64::Archive> archive = d64::ReadArchive(image);
  if (!archive && (!d64::LayoutOfSize(size) || !d64::IsImage(image))) return &result;
  result.isImage = 1;
  // An archive's files as a directory's entries, with no disk's name.
  d64::Directory directory;
  if (archive) {
    for (const d64::ArchiveFile& file : archive->files) directory.entries.push_back(file.entry);
  } else {
    directory = d64::ReadDirectory(image);
  }
  // Every text a record points at; none is moved once pointed at.
  kept.texts.reserve(3 + 5 * directory.entries.size());
  const auto keep = [&](std::string text) {
    return TextOf(kept.texts.emplace_back(std::move(text)));
  };
  result.tracks = directory.layout.tracks;
  if (directory.fault.kind != d64::ImageFault::Kind::None) {
    result.broken = 1;
    result.fault = keep(d64::ImageFaultText(directory.fault));
    return &result;
  }
  result.diskName = keep(d64::NameAsListed(directory.diskName));
  result.diskId = keep(d64::NameAsListed(directory.diskId));
  result.blocksFree = directory.blocksFree;
  const c64::ListOptions listOptions = web::ListOptionsOf(options);
  std::vector<std::string> taken;
  for (size_t index = 0; index < directory.entries.size(); ++index) {
    const d64::DirectoryEntry& entry = directory.entries[index];
    web::WebImageEntry& record = kept.entries.emplace_back();
    record.name = keep(d64::NameAsListed(entry.name));
    record.type = TextOf(d64::FileTypeText(entry.Type()));
    record.typeByte = entry.typeByte;
    record.blocks = entry.blocks;
    const d64::EntryPlan plan = archive ? d64::PlanFile(entry, archive->files[index].contents)
                                        : d64::PlanEntry(image, entry);
    if (plan.note) {
      record.note = keep(c64::NoteText(*plan.note));
      continue;
    }
    c64::ListResult listed = c64::List(plan.file.bytes, listOptions);
    const std::string listingName =
        c64::OutputName(d64::ListingName(entry.name, taken), c64::OutputKind::Listing);
    record.listingName = keep(listingName);
    record.listing = keep(std::move(listed.listing));
    if (listed.end == c64::ListEnd::Cut) {
      record.note = keep(c64::NoteText(d64::CutListingNote(entry, plan.file)));
    } else if (const auto note = c64::BytesAfterEndNote(
                   listingName, plan.file.bytes.size() - listed.programBytes)) {
      record.note = keep(c64::NoteText(*note));  // machine code after the program, as baslist says
    }
  }
  result.entryCount = Word(kept.entries.size());
  result.entriesPointer = web::Address(kept.entries.data());
  return &result;
}

}  // extern "C"

extern "C" {

// The sizes a disk image may have, for the page to tell where a file goes;
// the count is in `count`.
__attribute__((export_name("web_image_sizes"))) const uint32_t* web_image_sizes(uint32_t* count) {
  static std::array<uint32_t, c64::d64::kLayouts.size()> sizes{};
  for (size_t i = 0; i < sizes.size(); ++i) sizes[i] = c64::d64::kLayouts[i].bytes;
  *count = web::Word(sizes.size());
  return sizes.data();
}

}  // extern "C"
