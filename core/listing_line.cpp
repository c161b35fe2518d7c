#include "core/listing_line.h"

#include "core/control_names.h"
#include "core/keyword_table.h"
#include "core/numbers.h"

namespace c64 {

namespace {

constexpr uint8_t kQuote = 0x22;
constexpr uint8_t kColon = 0x3A;
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kRemarkCode = 0x8F;
constexpr uint8_t kDataCode = 0x83;

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char SwapCase(char c) {
  return IsAsciiLetter(c) ? static_cast<char>(c ^ 0x20) : c;
}

// Moves the reading past one byte, as the machine's tokenizer reads the line
// that the byte was typed in; true when the byte stands in code (outside
// strings, remarks and DATA items).
bool StepOver(uint8_t byte, BodyState& state) {
  const bool inCode = !state.inQuote && !state.inRemark && !state.inData;
  if (byte == kQuote && !state.inRemark) {
    state.inQuote = !state.inQuote;
  } else if (byte == kColon && !state.inQuote) {
    state.inData = false;
  }
  if (inCode && byte == kRemarkCode) state.inRemark = true;
  if (inCode && byte == kDataCode) state.inData = true;
  return inCode;
}

// A byte as written with names; for a listing in capitals a letter's case is
// swapped, a name in braces is written as it is.
void AppendNamed(uint8_t byte, bool upperCase, std::string& out) {
  const std::string_view named = NamedByteText(byte);
  if (upperCase && named.size() == 1) {
    out += SwapCase(named[0]);
  } else {
    out += named;
  }
}

// A byte written by name whatever it is: its name where it has one, `{space}`
// for a space, else `{$xx}`. Read back, a name is one unit, taken as written.
void AppendForcedName(uint8_t byte, std::string& out) {
  const std::string_view named = NamedByteText(byte);
  if (named.size() > 1) {
    out += named;
  } else if (byte == kSpace) {
    out += "{space}";
  } else {
    constexpr char kHex[] = "0123456789abcdef";
    out += "{$";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    out += '}';
  }
}

void AppendKeyword(uint8_t code, const ListOptions& options, std::string& out) {
  const Keyword& keyword = kKeywordTable[code - kFirstKeywordCode];
  const std::string_view text = options.keepSpaces ? keyword.keyword : keyword.listingText;
  if (!options.upperCase) {
    out += text;
    return;
  }
  for (const char c : text) out += SwapCase(c);
}

}  // namespace

void AppendBodyText(std::string_view body, std::string& text, BodyState& state,
                    const ListOptions& options, const std::vector<bool>* forced,
                    std::vector<size_t>* starts) {
  if (!options.withNames) {
    // Without names a remark and a DATA item are no places of their own:
    // their codes are spelled out, as the machine's LIST shows them.
    for (const char c : body) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte == kQuote) {
        state.inQuote = !state.inQuote;
        text += c;
      } else if (!state.inQuote && IsKeywordCode(byte)) {
        AppendKeyword(byte, options, text);
      } else {
        const auto letter = static_cast<char>(MapLetterToText(byte));
        text += options.upperCase ? SwapCase(letter) : letter;
      }
    }
    return;
  }
  for (size_t i = 0; i < body.size(); ++i) {
    const auto byte = static_cast<uint8_t>(body[i]);
    if (starts != nullptr) starts->push_back(text.size());
    const bool inCode = StepOver(byte, state);
    if (forced != nullptr && (*forced)[i]) {
      AppendForcedName(byte, text);
    } else if (inCode && IsKeywordCode(byte)) {
      AppendKeyword(byte, options, text);
    } else {
      AppendNamed(byte, options.upperCase, text);
    }
  }
}

ListingLineWriter::ListingLineWriter(const ListOptions& options)
    : options_(options),
      reader_(PackOptions{
          .withNames = true, .upperCase = options.upperCase, .keepSpaces = options.keepSpaces}) {}

void ListingLineWriter::Append(uint16_t number, std::string_view body, std::string& text) {
  const std::string numberText = NumberToText(number) + ' ';
  if (!options_.withNames) {
    text += numberText;
    BodyState state;
    AppendBodyText(body, text, state, options_);
    return;
  }
  // Written with names, a line is read back before it is kept: where it
  // would not give its bytes again, the first byte that differs is written by
  // name and the line read again, until it does. At worst every byte is
  // written by name, and that always reads back.
  forced_.assign(body.size(), false);
  for (bool allForced = false;;) {
    written_ = numberText;
    starts_.clear();
    BodyState state;
    AppendBodyText(body, written_, state, options_, &forced_, &starts_);
    ExpectedBytes(body);
    const size_t differing = FirstDiffering(body);
    if (differing == kReadsBack || allForced) break;
    if (differing < body.size() && !forced_[differing]) {
      forced_[differing] = true;
      continue;
    }
    // No one byte to blame: every byte by name but the spaces in code, which
    // do not come back without -s.
    allForced = true;
    for (const size_t index : expectedIndex_) forced_[index] = true;
  }
  text += written_;
}

void ListingLineWriter::ExpectedBytes(std::string_view body) {
  // Without -s the spaces in code do not come back, by design.
  expected_.clear();
  expectedIndex_.clear();
  BodyState state;
  for (size_t i = 0; i < body.size(); ++i) {
    const auto byte = static_cast<uint8_t>(body[i]);
    const bool inCode = StepOver(byte, state);
    if (inCode && byte == kSpace && !options_.keepSpaces) continue;
    expected_ += body[i];
    expectedIndex_.push_back(i);
    // The spaces that end the listing text of rem and data stand in the
    // remark or DATA item that follows, and come back as part of it.
    if (inCode && (state.inRemark || state.inData) && !options_.keepSpaces && !forced_[i]) {
      const std::string_view text = KeywordListingText(byte);
      for (size_t end = text.size(); end > 0 && text[end - 1] == ' '; --end) {
        expected_ += ' ';
        expectedIndex_.push_back(i);
      }
    }
  }
}

size_t ListingLineWriter::FirstDiffering(std::string_view body) {
  const FaultPlace fault = reader_.Convert(written_, packed_);
  if (fault.fault != LineFault::None) {
    // The byte whose text holds the fault's column.
    size_t index = 0;
    while (index + 1 < starts_.size() && starts_[index + 1] < fault.column) ++index;
    return fault.column > 0 && !starts_.empty() ? index : body.size();
  }
  const std::string_view packed = std::string_view(packed_).substr(packed_.find(' ') + 1);
  if (packed == expected_) return kReadsBack;
  size_t at = 0;
  while (at < packed.size() && at < expected_.size() && packed[at] == expected_[at]) ++at;
  return at < expectedIndex_.size() ? expectedIndex_[at] : body.size();
}

}  // namespace c64
