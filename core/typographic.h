// The characters word processors and web pages put in place of ASCII
// (curly quotes, dashes, the ellipsis, no-break and zero-width spaces): the
// machine has none of them, so a listing's line is read with each as the
// ASCII it stands for, wherever it stands, strings and remarks included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_faults.h"
#include "core/utf8.h"

namespace c64 {

struct TypographicCharacter {
  uint32_t codePoint;
  std::string_view readAs;  // ASCII; empty for a zero-width character
};

// One entry a character. U+FEFF at the start of the text is the byte-order
// mark, skipped before any line; inside a line it is read as nothing.
inline constexpr std::array<TypographicCharacter, 35> kTypographicCharacters{{
    {0x201C, "\""},   // “ double quotes, and the double prime
    {0x201D, "\""},   // ”
    {0x201E, "\""},   // „
    {0x201F, "\""},   // ‟
    {0x2033, "\""},   // ″
    {0x2018, "'"},    // ‘ single quotes, and the prime
    {0x2019, "'"},    // ’
    {0x201A, "'"},    // ‚
    {0x201B, "'"},    // ‛
    {0x2032, "'"},    // ′
    {0x2010, "-"},    // ‐ the hyphen, dashes and the minus sign
    {0x2011, "-"},    // ‑
    {0x2012, "-"},    // ‒
    {0x2013, "-"},    // –
    {0x2014, "-"},    // —
    {0x2212, "-"},    // −
    {0x2026, "..."},  // … the ellipsis
    {0x00A0, " "},    // the no-break space and the other spaces
    {0x2000, " "},   {0x2001, " "}, {0x2002, " "}, {0x2003, " "}, {0x2004, " "}, {0x2005, " "},
    {0x2006, " "},   {0x2007, " "}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "}, {0x202F, " "},
    {0x205F, " "},   {0x3000, " "}, {0x200B, ""},  // the zero-width characters
    {0x2060, ""},    {0xFEFF, ""},
}};

// The entry of `codePoint`; nullptr for any other character.
const TypographicCharacter* FindTypographicCharacter(uint32_t codePoint);

// How many typographic characters were read as ASCII, and the first of
// them: its UTF-8 as it stood in the listing, and what it was read as.
struct TypographicReading {
  uint64_t count = 0;
  std::string first;
  std::string_view firstReadAs;
};

// Reads lines with their typographic characters as ASCII, and takes a fault's
// place in a line so read back to the bytes of the line as it stood.
class TypographicReader {
 public:
  // `line` with each typographic character replaced: `line` itself when it
  // holds none, else a text kept until the next call.
  // Most lines hold no byte beyond ASCII, and are looked at once.
  std::string_view Read(std::string_view line) {
    line_ = line;
    replaced_.clear();
    const size_t high = NextHighByte(line, 0);
    return high == line.size() ? line : ReadFrom(high);
  }
  // Counts the characters of the line last read into `reading`.
  void CountInto(TypographicReading& reading) const {
    if (!replaced_.empty()) Count(reading);
  }
  // A fault's column and width in the line last read, counted in the line
  // as it stood (columns count bytes of the line as read).
  FaultPlace PlaceInLine(FaultPlace fault) const {
    return fault.column == 0 || replaced_.empty() ? fault : Place(fault);
  }
  // A byte's offset in the line last read, as an offset in the line as it
  // stood (the start of a character read as more than one byte of ASCII).
  size_t OffsetInLine(size_t readOffset) const {
    return replaced_.empty() ? readOffset : ToLine(readOffset, false);
  }

 private:
  std::string_view ReadFrom(size_t high);
  void Count(TypographicReading& reading) const;
  FaultPlace Place(FaultPlace fault) const;
  struct Replaced {
    size_t at;      // in the line as it stood
    size_t length;  // of the character's UTF-8
    size_t readAt;  // where its ASCII stands in the line as read
    const TypographicCharacter* character;
  };
  size_t ToLine(size_t readOffset, bool end) const;

  std::string_view line_;
  std::vector<Replaced> replaced_;
  std::string read_;
};

}  // namespace c64
