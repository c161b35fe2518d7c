// UTF-8 sequences, taken apart one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace c64
