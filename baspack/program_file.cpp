/*
 * Builds a program file in steps that share one WriterState: StartProgramFile first,
 * WriteProgramLine for each line, FinishProgramFile last. EncodeProgramLine does the checking and
 * only appends bytes to a string, so it works without a file too. The state carries the next
 * address and the last accepted number onward, so lines must arrive in ascending order.
 */
#include "baspack/program_file.h"

#include "baspack/driver.h"
#include "common/names_numbers.h"
#include "common/terminal_codes.h"

namespace baspack {

namespace {

// Low byte first: 0x0801 becomes 01 08. Bits above the lowest 16 are dropped.
void AppendWord(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

int32_t NumberOrZero(std::string_view text) {
  const c64::ParsedNumber parsed = c64::TextToNumber(text);
  // A text that fails to parse gives 0, which EncodeProgramLine rejects just as it rejects a line
  // numbered 0.
  return parsed.errorPosition == 0 ? parsed.value : 0;
}

LineOutcome EncodeProgramLine(std::string_view line, WriterState& state, std::string& out) {
  if (line.empty()) return LineOutcome::Skipped;
  const auto [numberText, body] = SplitAtFirstSpace(line, SpaceMode::DropSpace);
  const int32_t number = NumberOrZero(numberText);
  // Summed in 32 bits so that a line running past 0xFFFF is caught below instead of wrapping. A
  // 6-byte body at 0x0801 gives 0x0801 + 6 + 5 = 0x080C.
  const uint32_t linkAfter = uint32_t{state.nextAddress} + uint32_t(body.size()) + kLineOverhead;
  // A Commodore 64 finds a line's end by its first 00 byte and cannot hold a
  // line with an empty body, so such lines would load damaged.
  const bool valid = number > 0 && number <= kHighestLineNumber && number > state.lastLineNumber &&
                     !body.empty() && body.size() <= kLongestBody &&
                     body.find('\0') == std::string_view::npos && linkAfter <= kHighestAddress;
  if (!valid) {
    ++state.errorCount;
    return LineOutcome::Invalid;
  }
  state.lastLineNumber = static_cast<uint16_t>(number);
  state.nextAddress = static_cast<uint16_t>(linkAfter);
  AppendWord(out, linkAfter);
  AppendWord(out, static_cast<uint32_t>(number));
  out += body;
  out += '\0';
  return LineOutcome::Accepted;
}

std::string InvalidLineMessage(uint16_t errorCount) {
  return std::string(1, static_cast<char>(c64::kBell)) +
         "ERROR: invalid line or line number out of range #" + c64::NumberToText(errorCount);
}

void StartProgramFile(c64::OutputFile& file, const std::string& name, WriterState& state) {
  file.Create(name);
  // Only the address is reset; the last number and error count stay as the caller passed them.
  state.nextAddress = kLoadAddress;
  std::string loadAddress;
  AppendWord(loadAddress, kLoadAddress);
  file.Write(loadAddress);
}

LineOutcome WriteProgramLine(std::string_view line, c64::OutputFile& file, WriterState& state,
                             c64::Console& console) {
  // Kept between calls to reuse its memory; it must be cleared because EncodeProgramLine appends.
  thread_local std::string bytes;
  bytes.clear();
  const LineOutcome outcome = EncodeProgramLine(line, state, bytes);
  if (outcome == LineOutcome::Accepted) file.Write(bytes);
  if (outcome == LineOutcome::Invalid) {
    console.Write(InvalidLineMessage(state.errorCount));
    console.WriteLineEnd();
  }
  return outcome;
}

void FinishProgramFile(c64::OutputFile& file) {
  // The explicit length is needed: taken as a C string, the literal would end at its first zero
  // and be empty.
  file.Write(std::string_view("\0\0", 2));
  file.Close();
}

}  // namespace baspack
