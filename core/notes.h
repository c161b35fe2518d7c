// The NOTE lines: what a run would otherwise pass over in silence, as the
// console and the page both say it. In parts, so that the console can show
// the file's name as it shows every name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/program_format.h"
#include "core/typographic.h"

namespace c64 {

struct Note {
  std::string before = {};  // the text before the name
  std::string name = {};    // a file's name
  std::string after = {};   // the text after it
  // A second file's name and the text after it, for a note that names two.
  std::string secondName = {};
  std::string end = {};
};

inline constexpr std::string_view kNotePrefix = "NOTE: ";

// What BASIC programs have of a Commodore 64's memory: from the load address
// up to the BASIC ROM.
inline constexpr uint64_t kBasicMemory = 0xA000 - kLoadAddress;

// A packed program `programName` of `programSize` bytes (its load address
// left out) that loads but cannot run, as it needs more than BASIC memory;
// none when it fits.
std::optional<Note> BasicMemoryNote(std::string_view programName, uint64_t programSize);

// `count` bytes after a program's end marker, which are not in the listing
// `listingName` (machine code loaded with it); none when there are none.
std::optional<Note> BytesAfterEndNote(std::string_view listingName, uint64_t count);

// The typographic characters of the listing `listingName` that were read as
// ASCII (Packer::Typographic), with the first and what it was read as; none
// when there were none.
std::optional<Note> TypographicNote(std::string_view listingName,
                                    const TypographicReading& reading);

// "1 line" or "N lines": a count and its noun, singular for one.
std::string CountOf(uint64_t count, std::string_view singular, std::string_view plural);

// The whole line, without its end: "NOTE: " and the parts.
std::string NoteText(const Note& note);

}  // namespace c64
