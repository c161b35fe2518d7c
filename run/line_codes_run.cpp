#include "run/line_codes_run.h"

#include "console/names_shown.h"
#include "core/file_names.h"
#include "core/numbers.h"
#include "stop/stop.h"

namespace c64 {

bool TakeChecksumOption(std::span<const std::string_view> arguments,
                        std::vector<std::string_view>& rest, const ChecksumInfo*& checksum) {
  checksum = nullptr;
  rest.clear();
  bool seen = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "-k" || i + 1 == arguments.size()) {
      rest.push_back(arguments[i]);
      continue;
    }
    // ALG may not be the file name, the last argument
    if (seen || i + 2 >= arguments.size()) return false;
    seen = true;
    checksum = FindChecksum(arguments[++i]);
    if (checksum == nullptr) return false;
  }
  return true;
}

std::string CodeTableName(std::string_view path) {
  const size_t folderEnd = path.find_last_of("/\\:");
  const size_t nameStart = folderEnd == std::string_view::npos ? 0 : folderEnd + 1;
  const size_t dot = path.rfind('.');
  return OutputName(
      path.substr(0, dot == std::string_view::npos || dot < nameStart ? path.size() : dot),
      OutputKind::CodeTable);
}

CodeTable ReadCodeTableFile(const std::string& name, const FilePorts& files) {
  InputFile file(files);
  const uint16_t error = file.TrialOpen(name);
  if (error == kFileNotFound || error == kPathNotFound) return {};
  if (error != 0) RaiseStop(error, std::source_location::current());
  std::string text;
  for (std::string_view piece; !(piece = file.ReadSome()).empty();) text += piece;
  file.Close();
  return ReadCodeTable(text);
}

namespace {

void WriteCheckLine(Console& console, std::string_view text) {
  console.Write(text);
  console.ClearToRowEnd();
  console.WriteLineEnd();
}

}  // namespace

void WriteCodeChecks(Console& console, const PackCodeCheck& check, const CodeTable* table,
                     std::string_view tableName) {
  const CodeForm form = check.Info().form;
  if (table != nullptr) {
    for (const uint64_t row : table->faultyRows) {
      WriteCheckLine(console, "CHECK: row " + NumberToText(static_cast<int64_t>(row)) + " of " +
                                  NameAsShown(tableName, console.ShowsUtf8()) +
                                  " is no line number and code.");
    }
  }
  for (const CodeMismatch& mismatch : check.Mismatches()) {
    WriteCheckLine(console, CodeMismatchMessage(mismatch, form));
  }
  if (check.Compared() == 0) WriteCheckLine(console, "CHECK: no line had a printed code.");
}

std::string_view CodeReasons::Before(std::string_view sourceLine, uint64_t textLine) {
  textLine_ = textLine;
  return check_.Before(sourceLine, textLine);
}

void CodeReasons::Accepted(const AcceptedLine& line, std::string& listingLine) {
  const size_t before = check_.Mismatches().size();
  check_.Accepted(line, listingLine);
  if (check_.Mismatches().size() > before) {
    sink_.ReportReason(textLine_, 0,
                       CodeMismatchMessage(check_.Mismatches().back(), check_.Info().form));
  }
}

}  // namespace c64
