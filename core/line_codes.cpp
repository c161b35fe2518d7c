#include "core/line_codes.h"

#include "core/keyword_table.h"
#include "core/numbers.h"
#include "core/program_format.h"

namespace c64 {

std::string CodeMismatchMessage(const CodeMismatch& mismatch, CodeForm form) {
  std::string message = "CHECK: line ";
  message += NumberToText(mismatch.lineNumber);
  message += ": typed ";
  message += CodeText(form, mismatch.typed);
  message += ", printed ";
  message += CodeText(form, mismatch.printed);
  message += '.';
  return message;
}

std::string_view PackCodeCheck::Before(std::string_view sourceLine) {
  if (checksum_.form == CodeForm::TableOfRef) return sourceLine;
  const PrintedCode printed = TakeOffPrintedCode(checksum_.form, sourceLine);
  printed_ = printed.code;
  return printed.line;
}

void PackCodeCheck::Accepted(std::string_view programLine, std::string_view typed,
                             std::string& listingLine) {
  const StoredLine stored{
      WordAt(programLine, LineHeader::kLinkSize),
      programLine.substr(LineHeader::kSize, programLine.size() - kLineOverhead)};
  const LineCodeResult result = LineCode(checksum_.checksum, {stored, typed}, quote_);
  quote_ = result.after;
  std::optional<uint8_t> printed = printed_;
  if (checksum_.form == CodeForm::TableOfRef) {
    printed = table_ != nullptr ? table_->CodeFor(stored.number) : std::nullopt;
  }
  if (printed) {
    ++compared_;
    if (*printed != result.code) mismatches_.push_back({stored.number, result.code, *printed});
  }
  AppendPrintedCode(checksum_.form, result.code, listingLine);
}

void ListCodeWriter::StartLine(uint16_t number) {
  number_ = number;
  body_.clear();
}

void ListCodeWriter::Body(std::string_view bytes) {
  body_ += bytes;
}

void ListCodeWriter::EndLine(std::string& listingLine) {
  // The code of the line as listed, read as the packer reads it: what a reader
  // typing it in gets. It is the program's own code but where a line does not
  // list back to its bytes (the spaces a remark gains, which ahoy2 counts in
  // its quote mode); a line that does not pack back at all keeps the
  // program's bytes.
  StoredLine stored{number_, body_};
  if (converter_.Convert(listingLine, scratch_, &typed_).fault == LineFault::None) {
    stored.body = std::string_view(scratch_).substr(scratch_.find(' ') + 1);
  } else {
    typed_ = listingLine;
    MapLettersToProgram(typed_);
  }
  const LineCodeResult result = LineCode(checksum_.checksum, {stored, typed_}, quote_);
  quote_ = result.after;
  if (checksum_.form == CodeForm::TableOfRef) {
    AppendCodeTableRow(number_, result.code, table_);
  } else {
    AppendPrintedCode(checksum_.form, result.code, listingLine);
  }
}

}  // namespace c64
