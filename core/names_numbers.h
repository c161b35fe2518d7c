// File names, numbers, UTF-8 and the progress figure: pure operations over
// text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace c64 {

// The UTF-8 sequence at the start of `bytes`: its length and code point. A
// length of 0 when none starts there: an empty text, a byte that leads no
// sequence, or a sequence broken, cut short, overlong, a surrogate or past
// U+10FFFF. A byte below 0x80 is a sequence of its own.
struct Utf8Sequence {
  size_t length = 0;
  uint32_t codePoint = 0;
};
Utf8Sequence Utf8SequenceAt(std::string_view bytes);

// The continuation bytes that a lead byte announces; 0 for any other byte.
uint8_t Utf8ContinuationsAfter(uint8_t lead);

struct FileNameParts {
  std::string directory;  // up to and including the last '/', '\' or ':', at most 67 characters
  std::string name;       // up to the first '.' after it, at most 8 characters
  std::string extension;  // the rest, from the '.', at most 4 characters
};

// Splits a file name; outputs are named after `name`, so they land in the
// current directory whatever folder the input is in. In a name that is valid
// UTF-8 the limits count characters (whole UTF-8 sequences), otherwise bytes,
// so that a cut never leaves half a character.
FileNameParts SplitFileName(std::string_view path);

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
