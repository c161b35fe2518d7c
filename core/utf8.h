// UTF-8 sequences, taken apart one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The first byte from 0x80 up at or after `from`, or the end: most lines of
// a listing hold none, and are looked at a word at a time.
inline size_t NextHighByte(std::string_view text, size_t from) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < text.size() && static_cast<uint8_t>(text[at]) < 0x80) ++at;
  return at;
}

}  // namespace c64
