#include "core/program_format.h"

#include "core/keyword_table.h"
#include "core/names_numbers.h"

namespace c64 {

namespace {

constexpr uint8_t kQuote = 0x22;

}  // namespace

int32_t NumberOrZero(std::string_view text) {
  const ParsedNumber parsed = TextToNumber(text);
  return parsed.errorPosition == 0 ? parsed.value : 0;
}

LineOutcome EncodeProgramLine(std::string_view line, WriterState& state, std::string& out) {
  if (line.empty()) return LineOutcome::Skipped;
  const auto [numberText, body] = SplitAtFirstSpace(line, SpaceMode::DropSpace);
  const int32_t number = NumberOrZero(numberText);
  const uint32_t linkAfter = uint32_t{state.nextAddress} + uint32_t(body.size()) + kLineOverhead;
  // A Commodore 64 finds a line's end by its first 00 byte and cannot hold a
  // line with an empty body, so such lines would load damaged.
  const bool valid = number > 0 && number <= kHighestLineNumber && number > state.lastLineNumber &&
                     !body.empty() && body.size() <= kLongestBody &&
                     body.find(static_cast<char>(kLineTerminator)) == std::string_view::npos &&
                     linkAfter <= kHighestAddress;
  if (!valid) {
    ++state.errorCount;
    return LineOutcome::Invalid;
  }
  state.lastLineNumber = static_cast<uint16_t>(number);
  state.nextAddress = static_cast<uint16_t>(linkAfter);
  AppendWord(out, linkAfter);
  AppendWord(out, static_cast<uint32_t>(number));
  out += body;
  out += static_cast<char>(kLineTerminator);
  return LineOutcome::Accepted;
}

void AppendListingText(std::string_view body, std::string& line, bool& inQuote) {
  for (const char c : body) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == kQuote) {
      inQuote = !inQuote;
      line += c;
    } else if (!inQuote && IsKeywordCode(byte)) {
      line += KeywordListingText(byte);
    } else {
      line += static_cast<char>(MapLetterToText(byte));
    }
  }
}

}  // namespace c64
