// What both programs say to the user and how a run ends: the banner and usage
// lines, the file messages and the overwrite question, and the frame that
// turns the stop and the break key into exit statuses.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/files.h"

namespace c64 {

// Each text followed by a line end.
void WriteLines(Console& console, std::span<const std::string_view> lines);

// The bell, "ERROR: File `", the name exactly as typed, then `after` and a line end.
void WriteFileError(Console& console, std::string_view name, std::string_view after);

// Replacing an output that is the input itself would empty the input before it
// has been read: says so and returns true when `outputName` names the input.
bool RefuseOutputOverInput(const InputFile& input, const std::string& outputName, Console& console);

// Asks before an existing output is replaced; only a lower-case y says yes.
// True when the output may be written.
bool MayReplace(const std::string& outputName, Console& console);

// Sets the console up, runs `body`, and returns the exit status: 0, the error
// number after the stop ("Runtime error NNN at SSSS:OOOO." on standard
// output), or 255 after the break key. The console is released first.
int RunWithConsole(const std::function<void(Console&)>& body);

}  // namespace c64
