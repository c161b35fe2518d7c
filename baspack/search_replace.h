// Substring search and replace on line texts: the first occurrence of a
// pattern, and the replacement of every occurrence from left to right.
// Positions count from 1; 0 means the pattern does not occur.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace baspack {

// The first n characters of s: all of s when n is at least its length, none when n <= 0.
std::string_view LeftChars(std::string_view s, std::ptrdiff_t n);
// The last n characters of s, on the same terms.
std::string_view RightChars(std::string_view s, std::ptrdiff_t n);

// Shift distances for a skip search, one for every byte value: for a byte
// that stands in the pattern before its last character, the distance from its
// last such place to the pattern's end; for every other byte the pattern's
// length (capped at 255, which only makes shifts shorter).
using SkipTable = std::array<uint8_t, 256>;
constexpr SkipTable BuildSkipTable(std::string_view pattern) {
  const size_t m = pattern.size();
  const auto capped = [](size_t distance) {
    return static_cast<uint8_t>(distance < 255 ? distance : 255);
  };
  SkipTable table{};
  table.fill(capped(m));
  for (size_t i = 0; i + 1 < m; ++i) table[static_cast<uint8_t>(pattern[i])] = capped(m - 1 - i);
  return table;
}

// Position of the leftmost occurrence of `pattern` in `text`: the pattern is
// compared from its last character backwards, and after a mismatch the window
// moves on so that the mismatched text byte meets its last earlier place in the
// pattern, or past it when the pattern has none.
size_t SkipSearch(std::string_view pattern, std::string_view text, const SkipTable& table);

// SkipSearch with a table built for this call.
size_t FindFirst(std::string_view pattern, std::string_view text);

// Replaces every occurrence of `pattern` in `text` by `replacement`, from left
// to right: occurrences do not overlap, and neither a replacement nor text that
// a replacement joins is searched again. A result longer than 255 characters
// is cut to 255, or to the text's own length when that was longer. The
// pattern's table is built once for all the searches of the call.
void ReplaceAll(std::string_view pattern, std::string_view replacement, std::string& text);

}  // namespace baspack
