/*
 * Converts between UTF-16 and UTF-8 without calling the system. Going narrow, surrogate pairs are
 * joined into one code before it is encoded. Going wide, both functions share one loop that
 * decodes a character at a time and hands its units to a callback, so they differ only in where
 * the units are stored. No state is kept between calls.
 */
#include "platform/windows/wide_text.h"

#include <cstdint>

namespace c64::windows {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendNarrow(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Calls `put` with each UTF-16 unit of `narrow`.
template <typename Put>
void ForEachWideUnit(std::string_view narrow, Put put);

// The character that starts at `bytes[at]` and its length in bytes; length 0
// when the bytes there form none.
struct Decoded {
  char32_t code;
  size_t length;
};

// Needs `at` below bytes.size(), as the lead byte is read unchecked. Surrogate codes pass on
// purpose: ED A0 80 gives 0xD800.
Decoded DecodeAt(std::string_view bytes, size_t at) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  char32_t code;
  char32_t smallest;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return {0, 0};
  }
  // Must precede the loop, which reads up to `length` bytes from `at`.
  if (bytes.size() - at < length) return {0, 0};
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (next & 0x3Fu);
  }
  // Rejects overlong forms and codes past the last character: E0 9F BF gives 0x7FF, below 0x800,
  // and F4 90 80 80 gives 0x110000.
  if (code < smallest || code > 0x10FFFF) return {0, 0};
  return {code, length};
}

template <typename Put>
void ForEachWideUnit(std::string_view narrow, Put put) {
  for (size_t at = 0; at < narrow.size();) {
    Decoded decoded = DecodeAt(narrow, at);
    // A length of 1 keeps the loop moving and retries decoding at the very next byte.
    if (decoded.length == 0) decoded = {kReplacement, 1};
    at += decoded.length;
    char32_t code = decoded.code;
    if (code < 0x10000) {
      put(static_cast<wchar_t>(code));
    } else {
      code -= 0x10000;
      put(static_cast<wchar_t>(0xD800 + (code >> 10)));
      put(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
    }
  }
}

}  // namespace

std::string NarrowFromWide(std::wstring_view wide) {
  std::string narrow;
  narrow.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const auto unit = static_cast<char32_t>(static_cast<uint16_t>(wide[i]));
    if (IsHighSurrogate(unit) && i + 1 < wide.size()) {
      const auto next = static_cast<char32_t>(static_cast<uint16_t>(wide[i + 1]));
      if (IsLowSurrogate(next)) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        AppendNarrow(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), narrow);
        ++i;
        continue;
      }
    }
    AppendNarrow(unit, narrow);  // an unpaired surrogate as it stands
  }
  return narrow;
}

std::wstring WideFromNarrow(std::string_view narrow) {
  std::wstring wide;
  // Enough for any input: no sequence yields more units than it has bytes.
  wide.reserve(narrow.size());
  ForEachWideUnit(narrow, [&](wchar_t unit) { wide += unit; });
  return wide;
}

// `narrow` must end in a 0. When the text is too long, `out` still holds a terminated prefix,
// which may end between the two halves of a pair.
bool WideFromNarrowInto(const char* narrow, wchar_t* out, size_t capacity) {
  size_t used = 0;
  bool fits = true;
  ForEachWideUnit(narrow, [&](wchar_t unit) {
    // Keeps one unit free for the 0: a capacity of 4 takes three units.
    if (used + 1 < capacity) {
      out[used++] = unit;
    } else {
      fits = false;
    }
  });
  if (capacity > 0) out[used] = 0;
  return fits && capacity > 0;
}

}  // namespace c64::windows
