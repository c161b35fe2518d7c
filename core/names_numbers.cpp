/*
 * Small helpers without shared state: strict UTF-8 decoding, splitting a path into parts of
 * limited length, reading and writing numbers, and rounding for progress figures. Utf8SequenceAt
 * is the base of the text side: IsValidUtf8 and FirstCharacters step through a text by the lengths
 * it returns, and SplitFileName uses both to cut by characters. Failures come back as values, a
 * length of 0 or a position, and not as exceptions.
 */
#include "core/names_numbers.h"

#include <algorithm>

namespace c64 {

namespace {

constexpr size_t kDirectoryLimit = 67;
constexpr size_t kNameLimit = 8;
// Counts the dot, so three characters follow it.
constexpr size_t kExtensionLimit = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The lead bytes of UTF-8 sequences: their length and the range the second
// byte must lie in, which rules out overlong forms, surrogates and code
// points past U+10FFFF. Every further byte lies in 0x80 to 0xBF.
struct Utf8Lead {
  uint8_t first;
  uint8_t last;
  uint8_t length;
  uint8_t secondFirst;
  uint8_t secondLast;
};
constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// Null for a byte that starts no multi-byte sequence: ASCII, the continuation bytes 0x80 to 0xBF,
// and 0xC0, 0xC1 and 0xF5 upwards.
const Utf8Lead* LeadFormOf(uint8_t lead) {
  for (const Utf8Lead& form : kUtf8Leads) {
    if (lead >= form.first && lead <= form.last) return &form;
  }
  return nullptr;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = Utf8SequenceAt(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// The first `count` characters of `text`: whole UTF-8 sequences in a text
// that is valid UTF-8, bytes otherwise.
std::string_view FirstCharacters(std::string_view text, size_t count, bool utf8) {
  if (!utf8) return text.substr(0, count);
  size_t at = 0;
  for (size_t taken = 0; taken < count && at < text.size(); ++taken) {
    // Needs text already checked as valid: a length of 0 would use up the count without moving on.
    at += Utf8SequenceAt(text.substr(at)).length;
  }
  return text.substr(0, at);
}

}  // namespace

Utf8Sequence Utf8SequenceAt(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return {1, lead};
  const Utf8Lead* form = LeadFormOf(lead);
  // A sequence cut off by the end of the view gets the same length 0 as an invalid one.
  if (form == nullptr || bytes.size() < form->length) return {};
  // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. Each further
  // byte adds six bits, so 0xE2 0x82 0xAC goes from 0x2 to 0x82 to 0x20AC.
  uint32_t codePoint = lead & (0x7Fu >> form->length);
  for (size_t i = 1; i < form->length; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    const uint8_t low = i == 1 ? form->secondFirst : 0x80;
    const uint8_t high = i == 1 ? form->secondLast : 0xBF;
    if (byte < low || byte > high) return {};
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  return {form->length, codePoint};
}

// 0 is the answer both for ASCII and for a byte that can start nothing.
uint8_t Utf8ContinuationsAfter(uint8_t lead) {
  const Utf8Lead* form = LeadFormOf(lead);
  return form == nullptr ? 0 : form->length - 1;
}

// Cuts at the last separator and then at the first dot after it: "dir/listing99.text" gives
// "dir/", "listing9" and ".tex".
FileNameParts SplitFileName(std::string_view path) {
  const size_t separator = path.find_last_of("\\:/");
  const size_t restStart = separator == std::string_view::npos ? 0 : separator + 1;
  const std::string_view rest = path.substr(restStart);
  // Without a dot, find returns npos, which substr would throw on; the minimum makes the extension
  // empty instead.
  const size_t dot = std::min(rest.find('.'), rest.size());
  // Judged on the whole path, so one invalid byte makes all three limits count bytes.
  const bool utf8 = IsValidUtf8(path);
  FileNameParts parts;
  parts.directory = FirstCharacters(path.substr(0, restStart), kDirectoryLimit, utf8);
  parts.name = FirstCharacters(rest.substr(0, dot), kNameLimit, utf8);
  parts.extension = FirstCharacters(rest.substr(dot), kExtensionLimit, utf8);
  return parts;
}

// Takes leading spaces, one sign, then decimal digits or `$` and hexadecimal ones. The second
// field is 0 on success, else the position from 1 where reading failed: "12x" gives 3, and a lone
// "-" gives 2, just past its end.
ParsedNumber TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const auto failAt = [](size_t index) { return ParsedNumber{0, index + 1}; };
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return failAt(i);

  uint32_t value = 0;
  if (text[i] == '$') {
    if (++i == text.size()) return failAt(i);
    for (; i < text.size(); ++i) {
      const int digit = HexDigit(text[i]);
      // A value with any of its top four bits set has no room for another digit. Leading zeros are
      // free, and "$FFFFFFFF" still fits.
      if (digit < 0 || (value >> 28) != 0) return failAt(i);
      value = value * 16 + static_cast<uint32_t>(digit);
    }
  } else {
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return failAt(i);
      // Worked out in 64 bits, so the product cannot wrap before it is compared; 2147483647 is the
      // largest decimal taken.
      const uint64_t next = uint64_t{value} * 10 + static_cast<uint64_t>(c - '0');
      if (next >= (uint64_t{1} << 31)) return failAt(i);
      value = static_cast<uint32_t>(next);
    }
  }
  // Hexadecimal values with the top bit set stand for negative numbers.
  int32_t result = static_cast<int32_t>(value);
  // Subtracted as unsigned, where wrapping is defined; negating the signed value of $80000000
  // would overflow.
  if (negative) result = static_cast<int32_t>(0u - value);
  return {result, 0};
}

std::string NumberToText(int64_t number) {
  return std::to_string(number);
}

// Without a space the whole text is the second part and the first is empty. Only the first space
// divides: "10 print" gives "10" or "10 ", by mode, and "print".
SplitText SplitAtFirstSpace(std::string_view text, SpaceMode mode) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return {{}, text};
  const size_t leftLength = mode == SpaceMode::KeepSpace ? space + 1 : space;
  return {text.substr(0, leftLength), text.substr(space + 1)};
}

// Works on the magnitude, so halves move away from zero on both sides: -2.5 becomes 2.5, then 3,
// then -3. The value must fit the integer types it is cast to.
int32_t RoundHalfAwayFromZero(double value) {
  // By hand rather than std::round: the programs then need no maths library,
  // which is one shared library less to load at every start.
  const double magnitude = value < 0 ? -value : value;
  auto whole = static_cast<int64_t>(magnitude);
  if (magnitude - static_cast<double>(whole) >= 0.5) ++whole;
  return static_cast<int32_t>(value < 0 ? -whole : whole);
}

// An empty total counts as finished, which also avoids dividing by zero. Rounding can show 100
// early, as for 999 of 1000, and the cap holds when `done` passes `total`.
int32_t ProgressPercent(uint64_t done, uint64_t total) {
  if (total == 0) return 100;
  const double share = static_cast<double>(done) / static_cast<double>(total) * 100.0;
  return std::min(100, RoundHalfAwayFromZero(share));
}

}  // namespace c64
