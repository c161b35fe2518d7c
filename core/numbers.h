// Numbers as text: the line number text and its split from the body, number
// to text, and the progress figure's rounded per cent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace c64 {

// A hexadecimal digit's value, in either case; -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct ParsedNumber {
  int32_t value = 0;
  // 0 when the whole text was a number, else the 1-based position at which
  // taking characters stopped or failed (and value is 0).
  size_t errorPosition = 0;
};

// Decimal with optional sign, or '$' and hexadecimal digits (up to 32 bits, the
// top bit making it negative); leading spaces are skipped.
ParsedNumber TextToNumber(std::string_view text);

std::string NumberToText(int64_t number);

// A 16-bit word as four upper-case hexadecimal digits, as addresses are shown
// ("C000").
std::string HexWord(uint16_t word);

enum class SpaceMode { KeepSpace, DropSpace };

struct SplitText {
  std::string_view left;
  std::string_view right;
};

// Splits at the first space: left is what stands before it (with the space in
// KeepSpace), right what follows it. Without a space left is empty.
SplitText SplitAtFirstSpace(std::string_view text, SpaceMode mode);

// Nearest whole number, halves away from zero (12.5 gives 13, -2.5 gives -3).
int32_t RoundHalfAwayFromZero(double value);

// Per cent of `done` out of `total`, rounded; 100 when total is 0, never above 100.
int32_t ProgressPercent(uint64_t done, uint64_t total);

}  // namespace c64
