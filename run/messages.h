// What both programs say to the user about files: the lines of a text, the
// file messages, the output-over-input guard and the overwrite question, and
// the progress figure's text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "files/files.h"
#include "ports/file_system.h"

namespace c64 {

// Each text followed by a line end.
void WriteLines(Console& console, std::span<const std::string_view> lines);

// The bell, "ERROR: File `", the name as typed with its control characters
// shown as '?' (NameAsShown), then `after` and a line end.
void WriteFileError(Console& console, std::string_view name, std::string_view after);

// "NOTE: ", `before`, the name as WriteFileError shows it, `after` and a line
// end: what a run would otherwise pass over in silence, said without the bell.
void WriteNote(Console& console, std::string_view before, std::string_view name,
               std::string_view after);

// Replacing an output that is the input itself would empty the input before it
// has been read: says so and returns true when `outputName` names the input.
bool RefuseOutputOverInput(const InputFile& input, const std::string& outputName, Console& console);

// Two outputs that are one file would overwrite each other: says so and
// returns true when `first` and `second` lead to the same existing file.
bool RefuseOutputsThatAreOneFile(const std::string& first, const std::string& second,
                                 Console& console, FileSystem& files);

// "converting file: " followed by a whole number of per cent and "%".
std::string ProgressFigure(int32_t percent);

// Asks before an existing output is replaced (its name shown as by
// WriteFileError); only a lower-case y says yes.
// True when the output may be written.
bool MayReplace(const std::string& outputName, Console& console, FileSystem& files);

}  // namespace c64
