// What both programs do with a disk image as a file: read it whole, and say
// why one cannot be used.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "core/d64/disk_image.h"
#include "files/files.h"

namespace c64 {

// The open input read to its end, or to at least one byte past the largest
// image (the last piece read kept whole): a device that never ends is no
// image either.
std::string ReadImageFile(InputFile& input);

// The bell and "ERROR: File `NAME` is no disk image: ..." with the fault.
void WriteBrokenImage(Console& console, std::string_view name, const d64::ImageFault& fault);

}  // namespace c64
