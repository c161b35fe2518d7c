#include "core/program_format.h"

#include <utility>

#include "core/keyword_table.h"
#include "core/numbers.h"

namespace c64 {

namespace {

LineFault CheckLine(const ParsedNumber& number, std::string_view body, uint32_t lineEnd,
                    const WriterState& state) {
  if (number.errorPosition != 0) return LineFault::NoNumber;
  if (number.value < 0 || number.value > kHighestLineNumber) return LineFault::NumberOutOfRange;
  if (number.value <= state.lastLineNumber) return LineFault::NumberNotRising;
  // A Commodore 64 finds a line's end by its first 00 byte and cannot hold a
  // line with an empty body, so such lines would load damaged.
  if (body.empty()) return LineFault::EmptyBody;
  if (body.size() > kLongestBody) return LineFault::BodyTooLong;
  if (body.find(static_cast<char>(kLineTerminator)) != std::string_view::npos) {
    return LineFault::ZeroByte;
  }
  if (lineEnd + kEndMarker.size() > kAddressSpaceEnd) return LineFault::PastEndOfMemory;
  return LineFault::None;
}

}  // namespace

ProgramStart CheckProgramStart(std::string_view firstBytes) {
  if (!firstBytes.empty() && static_cast<uint8_t>(firstBytes[0]) != kLoadAddressLow) {
    return ProgramStart::NotAProgram;
  }
  if (firstBytes.size() < 2) return ProgramStart::NeedMore;
  return static_cast<uint8_t>(firstBytes[1]) == kLoadAddressHigh ? ProgramStart::Program
                                                                 : ProgramStart::NotAProgram;
}

LineFault EncodeProgramLine(std::string_view line, WriterState& state, std::string& out) {
  // A number alone is a line with an empty body, not a line without a number.
  auto [numberText, body] = SplitAtFirstSpace(line, SpaceMode::DropSpace);
  if (line.find(' ') == std::string_view::npos) std::swap(numberText, body);
  const ParsedNumber number = TextToNumber(numberText);
  const uint32_t lineEnd = uint32_t{state.nextAddress} + uint32_t(body.size()) + kLineOverhead;
  const LineFault fault = CheckLine(number, body, lineEnd, state);
  if (fault != LineFault::None) {
    ++state.errorCount;
    return fault;
  }
  state.lastLineNumber = number.value;
  state.nextAddress = static_cast<uint16_t>(lineEnd);
  LineHeader{static_cast<uint16_t>(lineEnd), static_cast<uint16_t>(number.value)}.AppendTo(out);
  out += body;
  out += static_cast<char>(kLineTerminator);
  return LineFault::None;
}

}  // namespace c64
