/*
 * Replaces listed characters in a line with ASCII and maps offsets in the result back to the
 * original bytes. Reading records each replacement in line order; counting and mapping use those
 * records, so they describe the last line read, whose bytes must still be there when counting.
 */
#include "core/typographic.h"

#include <algorithm>

#include "core/utf8.h"

namespace c64 {

namespace {

// The lookup is tried only for sequences longer than one byte and returns the first match, so an
// ASCII or repeated entry would never be reached.
constexpr bool EveryCharacterIsBeyondAsciiAndOnce() {
  for (size_t i = 0; i < kTypographicCharacters.size(); ++i) {
    if (kTypographicCharacters[i].codePoint < 0x80) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kTypographicCharacters[j].codePoint == kTypographicCharacters[i].codePoint) return false;
    }
  }
  return true;
}
static_assert(EveryCharacterIsBeyondAsciiAndOnce());

}  // namespace

const TypographicCharacter* FindTypographicCharacter(uint32_t codePoint) {
  for (const TypographicCharacter& character : kTypographicCharacters) {
    if (character.codePoint == codePoint) return &character;
  }
  return nullptr;
}

std::string_view TypographicReader::ReadFrom(size_t high) {
  const std::string_view line = line_;
  size_t at = high;
  size_t copied = 0;
  while (at < line.size()) {
    const Utf8Sequence sequence = Utf8SequenceAt(line.substr(at));
    const TypographicCharacter* character =
        sequence.length > 1 ? FindTypographicCharacter(sequence.codePoint) : nullptr;
    if (character == nullptr) {
      at = NextHighByte(line, at + std::max<size_t>(1, sequence.length));
      continue;
    }
    // Cleared only at the first replacement, so a line without one is returned as given, uncopied.
    if (replaced_.empty()) read_.clear();
    read_.append(line.substr(copied, at - copied));
    replaced_.push_back({at, sequence.length, read_.size(), character});
    read_ += character->readAs;
    at += sequence.length;
    copied = at;
    at = NextHighByte(line, at);
  }
  if (replaced_.empty()) return line;
  read_.append(line.substr(copied));
  return read_;
}

void TypographicReader::Count(TypographicReading& reading) const {
  if (reading.count == 0) {
    reading.first = line_.substr(replaced_[0].at, replaced_[0].length);
    reading.firstReadAs = replaced_[0].character->readAs;
  }
  reading.count += replaced_.size();
}

// With `A“B…C` read as `A"B...C`, offset 6 (the C) lies 0 past the ellipsis's ASCII, which ends at
// byte 8 of the line: 8. Offset 4, inside the dots, gives 5, or 8 as an end.
size_t TypographicReader::ToLine(size_t readOffset, bool end) const {
  size_t readBase = 0;
  size_t lineBase = 0;
  for (const Replaced& replaced : replaced_) {
    const size_t readEnd = replaced.readAt + replaced.character->readAs.size();
    if (readOffset < replaced.readAt) break;
    if (readOffset < readEnd) {  // inside the ASCII a character was read as
      return end && readOffset > replaced.readAt ? replaced.at + replaced.length : replaced.at;
    }
    readBase = readEnd;
    lineBase = replaced.at + replaced.length;
  }
  return readOffset - readBase + lineBase;
}

// Both ends are mapped separately, so a fault of width 1 on that curly quote becomes width 3, its
// UTF-8 length.
FaultPlace TypographicReader::Place(FaultPlace fault) const {
  const auto start = static_cast<size_t>(fault.column - 1);
  const size_t lineStart = ToLine(start, false);
  const size_t lineEnd =
      std::max(lineStart, ToLine(start + static_cast<size_t>(fault.width), true));
  fault.column = lineStart + 1;
  fault.width = lineEnd - lineStart;
  return fault;
}

}  // namespace c64
