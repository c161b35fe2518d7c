/*
 * Decodes tokenized program lines read byte by byte from an input. DecodeLine calls
 * ReadProgramLine, which takes the link, the line number and the body up to its zero byte and has
 * AppendListingText spell the body out; the progress figure follows only after a line was read.
 */
#include "baslist/line_decoder.h"

#include "common/keyword_table.h"
#include "common/names_numbers.h"

namespace baslist {

namespace {

constexpr uint8_t kQuote = 0x22;

}  // namespace

void AppendListingText(std::string_view body, std::string& line) {
  bool inQuote = false;
  for (const char c : body) {
    const auto byte = static_cast<uint8_t>(c);
    // Inside quotes a byte in the keyword range is a character of the string, so it is mapped, not
    // spelled out.
    if (byte == kQuote) {
      inQuote = !inQuote;
      line += c;
    } else if (!inQuote && c64::IsKeywordCode(byte)) {
      line += c64::KeywordListingText(byte);
    } else {
      line += static_cast<char>(c64::MapLetterToText(byte));
    }
  }
}

bool ReadProgramLine(c64::InputFile& input, std::string& line) {
  const uint8_t linkLow = input.ReadByte();
  const uint8_t linkHigh = input.ReadByte();
  if (linkLow == 0 && linkHigh == 0) return false;  // the end marker
  const uint8_t numberLow = input.ReadByte();
  const uint8_t numberHigh = input.ReadByte();
  line = c64::NumberToText(numberLow | numberHigh << 8);
  line += ' ';
  // Cleared but not freed, so the buffer's memory serves the next line too.
  thread_local std::string body;
  body.clear();
  for (uint8_t byte = input.ReadByte(); byte != 0; byte = input.ReadByte()) {
    body += static_cast<char>(byte);
  }
  AppendListingText(body, line);
  return true;
}

bool DecodeLine(c64::InputFile& input, uint8_t progressRow, std::string& line,
                c64::Console& console) {
  if (!ReadProgramLine(input, line)) return false;
  console.ShowProgress(progressRow, c64::ProgressPercent(input.Position(), input.Size()));
  return true;
}

}  // namespace baslist
