#include "run/disk_image_files.h"

#include "run/messages.h"

namespace c64 {

std::string ReadWhole(InputFile& input) {
  std::string bytes;
  bytes.reserve(input.Size());
  for (std::string_view piece; !(piece = input.ReadSome()).empty();) bytes += piece;
  return bytes;
}

void WriteBrokenImage(Console& console, std::string_view name, const d64::ImageFault& fault) {
  WriteFileError(console, name,
                 "` is no disk image that can be read: " + ImageFaultText(fault) + "!");
}

}  // namespace c64
