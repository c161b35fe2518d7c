/*
 * Reads 32-bit numbers from text, writes numbers as text, splits a line at its first space and
 * rounds shares to whole per cents. No function keeps state, and a failed parse is told by its
 * position.
 */
#include "core/numbers.h"

#include <algorithm>

namespace c64 {

ParsedNumber TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  // Positions count from 1, so that 0 can mean success: "12x" fails at index 2 and gives 3.
  const auto failAt = [](size_t index) { return ParsedNumber{0, index + 1}; };
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return failAt(i);

  uint32_t value = 0;
  if (text[i] == '$') {
    if (++i == text.size()) return failAt(i);
    for (; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i]);
      // Once one of the top four bits is set, another digit would not fit; leading zeros never set
      // them.
      if (digit < 0 || (value >> 28) != 0) return failAt(i);
      value = value * 16 + static_cast<uint32_t>(digit);
    }
  } else {
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return failAt(i);
      const uint64_t next = uint64_t{value} * 10 + static_cast<uint64_t>(c - '0');
      // The 64-bit product cannot wrap before this test; 2147483647 is the largest magnitude
      // taken, with either sign.
      if (next >= (uint64_t{1} << 31)) return failAt(i);
      value = static_cast<uint32_t>(next);
    }
  }
  // Hexadecimal values with the top bit set stand for negative numbers.
  int32_t result = static_cast<int32_t>(value);
  // Unsigned subtraction wraps where a signed negation could overflow: -$80000000 stays
  // -2147483648.
  if (negative) result = static_cast<int32_t>(0u - value);
  return {result, 0};
}

std::string NumberToText(int64_t number) {
  return std::to_string(number);
}

std::string HexWord(uint16_t word) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(word >> shift) & 0xF];
  return text;
}

SplitText SplitAtFirstSpace(std::string_view text, SpaceMode mode) {
  const size_t space = text.find(' ');
  // EncodeProgramLine swaps the halves in this case, to read a lone number as a number.
  if (space == std::string_view::npos) return {{}, text};
  const size_t leftLength = mode == SpaceMode::KeepSpace ? space + 1 : space;
  return {text.substr(0, leftLength), text.substr(space + 1)};
}

int32_t RoundHalfAwayFromZero(double value) {
  // By hand rather than std::round: the core then needs no maths library on
  // any target, the web build's included.
  const double magnitude = value < 0 ? -value : value;
  auto whole = static_cast<int64_t>(magnitude);
  // -2.5 has magnitude 2.5: the remainder 0.5 lifts 2 to 3, and the sign returns last.
  if (magnitude - static_cast<double>(whole) >= 0.5) ++whole;
  return static_cast<int32_t>(value < 0 ? -whole : whole);
}

int32_t ProgressPercent(uint64_t done, uint64_t total) {
  if (total == 0) return 100;
  const double share = static_cast<double>(done) / static_cast<double>(total) * 100.0;
  return std::min(100, RoundHalfAwayFromZero(share));
}

}  // namespace c64
