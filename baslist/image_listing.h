// BasList on a 1541 disk image: every program for 0x0801 on it listed into a
// listing of its own, named after its name in the directory; a NOTE for
// every other file.
#pragma once

#include <string>

#include "console/console.h"
#include "core/codes/checksums.h"
#include "core/convert.h"
#include "files/files.h"
#include "run/questions.h"
#include "run/run_outcome.h"

namespace baslist {

// The options of one program, for each program on the image.
struct ImageListing {
  c64::ListOptions options;
  const c64::ChecksumInfo* checksum = nullptr;     // -k ALG
  c64::Replacing replacing = c64::Replacing::Ask;  // -f
};

// When the open input is a disk image by its content, lists it and returns
// true. Otherwise returns false with the input at its start again (the bytes
// read to tell, at most one past the largest image's, handed back to it).
// Each program's listing is an output of `outcome`; a file that could not be
// listed whole is its fault.
bool ListIfImage(c64::InputFile& input, const std::string& inputName, const ImageListing& how,
                 c64::Console& console, const c64::FilePorts& files, c64::RunOutcome& outcome);

}  // namespace baslist
