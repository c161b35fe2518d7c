/*
 * Words the messages of a run and writes them to the console. The functions that return a string
 * add no line end and leave it to the caller, while the writing ones end their own lines. Names
 * pass through NameAsShown, and the other parts are written as given.
 */
#include "run/messages.h"

#include "console/characters.h"
#include "console/names_shown.h"
#include "core/numbers.h"

namespace c64 {

void WriteLines(Console& console, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    console.Write(line);
    console.WriteLineEnd();
  }
}

void WriteFileError(Console& console, std::string_view name, std::string_view after) {
  // The opening backquote is written here, so `after` has to begin with the closing one.
  WriteNameError(console, "File `", name, after);
}

void WriteNameError(Console& console, std::string_view before, std::string_view name,
                    std::string_view after) {
  console.WriteChar(kBell);
  console.Write("ERROR: ");
  console.Write(before);
  console.Write(NameAsShown(name, console.ShowsUtf8()));
  console.Write(after);
  console.WriteLineEnd();
}

void WriteNotes(Console& console, std::span<const Note> notes) {
  for (const Note& note : notes) WriteNote(console, note);
}

void WriteNote(Console& console, const Note& note) {
  console.Write(kNotePrefix);
  console.Write(note.before);
  console.Write(NameAsShown(note.name, console.ShowsUtf8()));
  console.Write(note.after);
  if (!note.secondName.empty()) console.Write(NameAsShown(note.secondName, console.ShowsUtf8()));
  console.Write(note.end);
  console.WriteLineEnd();
}

std::string InvalidLineMessage(uint64_t errorCount) {
  // The parentheses matter: with braces the 1 would become a character of its own.
  std::string message(1, static_cast<char>(kBell));
  message += "ERROR: invalid line or line number out of range #";
  message += NumberToText(static_cast<int64_t>(errorCount));
  return message;
}

std::string ProgressFigure(int32_t percent) {
  // The number is neither padded nor limited, so the text grows from 9% to 10%.
  return "converting file: " + NumberToText(percent) + "%";
}

}  // namespace c64
