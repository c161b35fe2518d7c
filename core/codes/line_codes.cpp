#include "core/codes/line_codes.h"

#include <array>

#include "core/control_names.h"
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

PackCodeCheck::PackCodeCheck(const ChecksumInfo& checksum, const CodeTable* table)
    : checksum_(checksum), table_(table), wantsStored_(CountsSpaces(checksum.checksum)) {
  for (const ChecksumInfo& other : OtherVersions(checksum.checksum)) {
    others_.push_back({other.checksum, {}, 0});
    wantsStored_ = wantsStored_ || CountsSpaces(other.checksum);
  }
}

std::string_view PackCodeCheck::Before(std::string_view sourceLine, uint64_t) {
  if (checksum_.form == CodeForm::TableOfRef) return sourceLine;
  const PrintedCode printed = TakeOffPrintedCode(checksum_.form, sourceLine);
  printed_ = printed.code;
  return printed.line;
}

void PackCodeCheck::Accepted(const AcceptedLine& line, std::string& listingLine) {
  const LineForCode code{{WordAt(line.program, LineHeader::kLinkSize), line.stored}, line.typed};
  const LineCodeResult result = LineCode(checksum_.checksum, code, quote_);
  quote_ = result.after;
  std::optional<uint8_t> printed = printed_;
  if (checksum_.form == CodeForm::TableOfRef) {
    printed = table_ != nullptr ? table_->CodeFor(code.stored.number) : std::nullopt;
  }
  if (printed) {
    ++compared_;
    if (*printed != result.code) {
      mismatches_.push_back({code.stored.number, result.code, *printed});
    }
  }
  // The other versions: a code only where there is one to compare with, but
  // every line for a quote mode that runs on.
  for (OtherVersion& other : others_) {
    if (!printed && other.checksum != Checksum::Ahoy2) continue;
    const LineCodeResult its = LineCode(other.checksum, code, other.quote);
    other.quote = its.after;
    if (printed && *printed == its.code) ++other.agreeing;
  }
  AppendPrintedCode(checksum_.form, result.code, listingLine);
}

std::vector<CodeAgreement> PackCodeCheck::Agreements() const {
  std::vector<CodeAgreement> agreements;
  for (const OtherVersion& other : others_) {
    agreements.push_back({InfoOf(other.checksum).name, other.agreeing, compared_});
  }
  return agreements;
}

void ListCodeWriter::StartLine(uint16_t number) {
  number_ = number;
  body_.clear();
}

void ListCodeWriter::Body(std::string_view bytes) {
  body_ += bytes;
}

namespace {

// Each character's byte as COMPUTE!'s code adds it: through the letter
// mapping, a space as nothing; in a listing in capitals the letters' case
// swapped first.
struct TypedValues {
  std::array<uint8_t, 256> plain{};
  std::array<uint8_t, 256> capitals{};
};
constexpr TypedValues kTypedValues = [] {
  TypedValues values;
  for (size_t c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const auto byte = static_cast<uint8_t>(c);
    values.plain[c] = byte == ' ' ? 0 : MapLetterToProgram(byte);
    values.capitals[c] = byte == ' ' ? 0 : MapLetterToProgram(letter ? byte ^ 0x20 : byte);
  }
  return values;
}();

// COMPUTE!'s code of the listed line as a reader types it: each character
// as the machine's byte, and with names each name (all the lister writes in
// braces) as its bytes, `~` as pi; spaces skipped, as ComputeCode does.
uint8_t TypedListingCode(std::string_view listingLine, const ListOptions& options) {
  const std::array<uint8_t, 256>& value =
      options.upperCase ? kTypedValues.capitals : kTypedValues.plain;
  unsigned sum = 0;
  std::vector<NameUnit> units;
  for (size_t at = 0; at < listingLine.size(); ++at) {
    const auto c = static_cast<uint8_t>(listingLine[at]);
    if (options.withNames && c == kPiSign) {
      sum += kPiCode;
      continue;
    }
    if (options.withNames && c == kNameOpen) {
      const size_t close = listingLine.find(kNameClose, at + 1);
      units.clear();
      if (close != std::string_view::npos &&
          ReadControlName(listingLine.substr(at + 1, close - at - 1), units)) {
        for (const NameUnit& unit : units) {
          if (unit.code != ' ') sum += unsigned{unit.code} * unit.count;
        }
        at = close;
        continue;
      }
    }
    sum += value[c];
  }
  return static_cast<uint8_t>(sum);
}

}  // namespace

void ListCodeWriter::EndLine(std::string& listingLine) {
  // The code a reader typing the listed line gets: that of the line as the
  // machine stores it when typed, its spaces kept. That is the program's own
  // code but where ahoy2's quote mode runs into the line from the one before:
  // the spaces a listing puts beside keywords then stand in quote mode and
  // count, so the line is read back as the packer reads it.
  StoredLine stored{number_, body_};
  if (checksum_.checksum == Checksum::Ahoy2 && quote_.on &&
      converter_.Convert(listingLine, scratch_, nullptr, &stored_).fault == LineFault::None) {
    stored.body = stored_;
  }
  const LineCodeResult result =
      checksum_.checksum == Checksum::Compute
          ? LineCodeResult{TypedListingCode(listingLine, options_), quote_}
          : LineCode(checksum_.checksum, {stored, {}}, quote_);
  quote_ = result.after;
  if (checksum_.form == CodeForm::TableOfRef) {
    AppendCodeTableRow(number_, result.code, table_);
  } else {
    AppendPrintedCode(checksum_.form, result.code, listingLine);
  }
}

}  // namespace c64
