#include "run/disk_image_files.h"

#include "run/messages.h"

namespace c64 {

std::string ReadImageFile(InputFile& input) {
  const size_t limit = d64::kLayouts.back().bytes + 1;
  std::string bytes;
  bytes.reserve(limit);
  // Each piece whole: the bytes past the limit are the input's too, for a
  // stream handed back that is no image.
  for (std::string_view piece; bytes.size() < limit && !(piece = input.ReadSome()).empty();) {
    bytes += piece;
  }
  return bytes;
}

void WriteBrokenImage(Console& console, std::string_view name, const d64::ImageFault& fault) {
  WriteFileError(console, name,
                 "` is no disk image that can be read: " + ImageFaultText(fault) + "!");
}

}  // namespace c64
