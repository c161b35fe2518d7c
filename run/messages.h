// What both programs say on the console: the lines of a text, the file
// messages, the notes, the invalid-line message and the progress figure's
// text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/notes.h"

namespace c64 {

// Each text followed by a line end.
void WriteLines(Console& console, std::span<const std::string_view> lines);

// The bell, "ERROR: File `", the name as typed with its control characters
// shown as '?' (NameAsShown), then `after` and a line end.
void WriteFileError(Console& console, std::string_view name, std::string_view after);
// The same with `before` in place of "File `": ERROR: `NAME` is no ...
void WriteNameError(Console& console, std::string_view before, std::string_view name,
                    std::string_view after);

// A NOTE line, its name shown as WriteFileError shows names, and a line end:
// what a run would otherwise pass over in silence, said without the bell.
void WriteNote(Console& console, const Note& note);
void WriteNotes(Console& console, std::span<const Note> notes);

// The bell and "ERROR: invalid line or line number out of range #N", as the
// console shows every invalid line.
std::string InvalidLineMessage(uint64_t errorCount);

// "converting file: " followed by a whole number of per cent and "%".
std::string ProgressFigure(int32_t percent);

}  // namespace c64
