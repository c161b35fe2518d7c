// What both programs check and ask before an output is written: an output
// that is the input itself, two outputs that are one file, and the overwrite
// question.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "files/files.h"
#include "ports/file_system.h"

namespace c64 {

// Replacing an output that is the input itself would empty the input before it
// has been read: says so and returns true when `outputName` names the input.
bool RefuseOutputOverInput(const InputFile& input, const std::string& outputName, Console& console);

// Two outputs that are one file would overwrite each other: says so and
// returns true when `first` and `second` lead to the same existing file.
bool RefuseOutputsThatAreOneFile(const std::string& first, const std::string& second,
                                 Console& console, FileSystem& files);

// Whether an existing output is asked about, or replaced without asking (-f).
enum class Replacing : uint8_t { Ask, WithoutAsking };

// Asks before an existing output is replaced (its name shown as by
// WriteFileError); only a lower-case y says yes.
// True when the output may be written.
bool MayReplace(const std::string& outputName, Console& console, FileSystem& files,
                Replacing replacing = Replacing::Ask);

}  // namespace c64
