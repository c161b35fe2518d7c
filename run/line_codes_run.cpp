/*
 * Loads the table of line codes, prints the results of the checks after packing, and reports
 * mismatches while lines are still being packed. CodeReasons passes its calls on to a
 * PackCodeCheck and watches that check's list of mismatches. It owns neither the check nor the
 * sink, so both must outlive it.
 */
#include "run/line_codes_run.h"

#include "console/names_shown.h"
#include "core/codes/code_notes.h"
#include "core/file_names.h"
#include "run/messages.h"
#include "stop/stop.h"

namespace c64 {

std::optional<CodeTable> ReadCodeTableFile(const std::string& name, const FilePorts& files,
                                           Console& console) {
  InputFile file(files);
  const uint16_t error = file.TrialOpen(name);
  if (error == kFileNotFound || error == kPathNotFound) return CodeTable{};
  if (error != 0) RaiseStop(error, std::source_location::current());
  std::string text;
  // The size question comes first, so nothing more is read once the text suffices. Pieces are
  // added whole, and ReadCodeTable judges the result.
  for (std::string_view piece; CodeTableWantsMore(text) && !(piece = file.ReadSome()).empty();) {
    text += piece;
  }
  file.Close();
  CodeTable table = ReadCodeTable(text);
  switch (table.text) {
    case CodeTableText::Table:
      return table;
    case CodeTableText::TooLong:
      // Ties the "1 MiB" of the message to the limit: changing the constant alone stops the build.
      static_assert(kLongestCodeTable == uint64_t{1} << 20);
      WriteFileError(console, name, "` is no table of line codes: it is longer than 1 MiB!");
      break;
    case CodeTableText::NoText:
      WriteFileError(console, name, "` is no table of line codes: it is no text!");
      break;
  }
  return std::nullopt;
}

void WriteCodeChecks(Console& console, const PackCodeCheck& check, const CodeTable* table,
                     std::string_view tableName) {
  for (const CheckLine& line : CodeCheckLines(check, table, tableName)) {
    console.Write(line.before);
    console.Write(NameAsShown(line.name, console.ShowsUtf8()));
    console.Write(line.after);
    console.ClearToRowEnd();
    console.WriteLineEnd();
  }
}

std::string_view CodeReasons::Before(std::string_view sourceLine, uint64_t textLine) {
  // Kept for Accepted, which reports under this number.
  textLine_ = textLine;
  return check_.Before(sourceLine, textLine);
}

void CodeReasons::Accepted(const AcceptedLine& line, std::string& listingLine) {
  // A longer list after the call means that this line's code differed: going from 2 entries to 3,
  // the new last one is reported.
  const size_t before = check_.Mismatches().size();
  check_.Accepted(line, listingLine);
  if (check_.Mismatches().size() > before) {
    sink_.ReportReason(textLine_, 0,
                       CodeMismatchMessage(check_.Mismatches().back(), check_.Info().form));
  }
}

}  // namespace c64
