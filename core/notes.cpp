/*
 * Words the remarks a run makes about a program too large for BASIC memory, bytes behind its end
 * marker and characters read as ASCII, each returned as parts around the file's bare name, or as
 * nullopt when there is nothing to say; NoteText joins those parts behind the prefix.
 */
#include "core/notes.h"

#include "core/numbers.h"

namespace c64 {

namespace {

std::string Count(uint64_t count) {
  return NumberToText(static_cast<int64_t>(count));
}

}  // namespace

std::optional<Note> BasicMemoryNote(std::string_view programName, uint64_t programSize) {
  // Exactly kBasicMemory still fits: 0xA000 - 0x0801 is 38911, so a size of 38911 gives no note
  // and 38912 gives one.
  if (programSize <= kBasicMemory) return std::nullopt;
  return Note{"", std::string(programName),
              " needs " + Count(programSize) + " bytes of BASIC memory; a Commodore 64 has " +
                  Count(kBasicMemory) + "."};
}

std::optional<Note> BytesAfterEndNote(std::string_view listingName, uint64_t count) {
  if (count == 0) return std::nullopt;
  return Note{Count(count) + " bytes after the end of the program are not in ",
              std::string(listingName), "."};
}

std::optional<Note> TypographicNote(std::string_view listingName,
                                    const TypographicReading& reading) {
  if (reading.count == 0) return std::nullopt;
  // The backquotes around the file name belong to the text before and after it, so `name` stays
  // bare for a caller that shows names its own way.
  return Note{CountOf(reading.count, "typographic character", "typographic characters") + " of `",
              std::string(listingName),
              std::string(reading.count == 1 ? "` was" : "` were") + " read as ASCII (" +
                  reading.first + " as " + std::string(reading.firstReadAs) + ")."};
}

std::string CountOf(uint64_t count, std::string_view singular, std::string_view plural) {
  return Count(count) + ' ' + std::string(count == 1 ? singular : plural);
}

std::string NoteText(const Note& note) {
  std::string text(kNotePrefix);
  ((text += note.before) += note.name) += note.after;
  (text += note.secondName) += note.end;
  return text;
}

}  // namespace c64
