/*
 * SkipSearch does all the matching, while FindFirst and ReplaceAll build the skip table it needs.
 * ReplaceAll searches the unread rest of the text again after each hit and turns the 1-based
 * result into an offset. It compacts in place when the text cannot grow, and otherwise builds a
 * second string under a length limit.
 */
#include "baspack/search_replace.h"

#include <algorithm>
#include <cstring>

namespace baspack {

namespace {

constexpr size_t kShortStringLength = 255;

}  // namespace

std::string_view LeftChars(std::string_view s, std::ptrdiff_t n) {
  // Must come before the cast, which would turn a negative n into a huge count.
  if (n <= 0) return {};
  return s.substr(0, static_cast<size_t>(n));
}

std::string_view RightChars(std::string_view s, std::ptrdiff_t n) {
  if (n <= 0) return {};
  const size_t count = std::min(static_cast<size_t>(n), s.size());
  return s.substr(s.size() - count);
}

size_t SkipSearch(std::string_view pattern, std::string_view text, const SkipTable& table) {
  const size_t m = pattern.size();
  const size_t n = text.size();
  // Returning 0 for an empty pattern also makes ReplaceAll leave early; its loops would not
  // advance on one.
  if (m == 0 || m > n) return 0;
  size_t end = m;  // 1-based position of the window's last character
  while (end <= n) {
    size_t j = m;  // pattern position being compared, backwards
    while (j > 0 && pattern[j - 1] == text[end - m + j - 1]) --j;
    if (j == 0) return end - m + 1;
    const size_t k = end - (m - j);  // text position of the mismatch
    const size_t shifted = k + table[static_cast<uint8_t>(text[k - 1])];
    // The table's shift can land at or behind the current end, so the window moves at least one
    // place. For "baa" in "aaabaa" the first mismatch is at k = 1, where 1 + 1 = 2 is behind end
    // 3, so end becomes 4; the next shift gives 4 + 2 = 6 and the match at position 4.
    end = shifted > end ? shifted : end + 1;
  }
  return 0;
}

size_t FindFirst(std::string_view pattern, std::string_view text) {
  return SkipSearch(pattern, text, BuildSkipTable(pattern));
}

void ReplaceAll(std::string_view pattern, std::string_view replacement, std::string& text) {
  const SkipTable table = BuildSkipTable(pattern);
  const size_t m = pattern.size();
  size_t read = 0;
  size_t found = SkipSearch(pattern, text, table);
  if (found == 0) return;
  const size_t limit = std::max(kShortStringLength, text.size());

  if (replacement.size() <= m) {
    // The result is never longer: compact in place.
    size_t write = 0;
    // The write offset never passes the read offset, so the part still to be searched is intact.
    // The pattern and replacement must not point into the text, which is overwritten here.
    while (found != 0) {
      const size_t at = read + found - 1;
      std::memmove(text.data() + write, text.data() + read, at - read);
      write += at - read;
      std::memcpy(text.data() + write, replacement.data(), replacement.size());
      write += replacement.size();
      read = at + m;
      found = SkipSearch(pattern, std::string_view(text).substr(read), table);
    }
    std::memmove(text.data() + write, text.data() + read, text.size() - read);
    text.resize(write + text.size() - read);
    return;
  }

  std::string result;
  // Stops once the limit is reached, since later replacements would be cut off anyway. Turning 200
  // times "a" into "bb" stops after 128 replacements at 256 characters, then is cut to 255.
  while (found != 0 && result.size() < limit) {
    const size_t at = read + found - 1;
    result.append(text, read, at - read);
    result.append(replacement);
    read = at + m;
    found = SkipSearch(pattern, std::string_view(text).substr(read), table);
  }
  result.append(text, read, std::string::npos);
  if (result.size() > limit) result.resize(limit);
  text = std::move(result);
}

}  // namespace baspack
