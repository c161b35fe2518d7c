#include "core/tokenizer.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "core/keyword_table.h"

namespace c64 {

namespace {

constexpr char kQuote = static_cast<char>(kQuoteByte);
constexpr char kColon = static_cast<char>(kColonByte);
constexpr char kSpace = static_cast<char>(kSpaceByte);
constexpr char kTab = '\t';

// A keyword or abbreviation as the reading compares it with the text: at most
// 8 bytes, packed into a word as memory holds them, with a mask over as many
// bytes as it has, so that one load and one compare test it at a place.
struct Candidate {
  uint64_t bytes = 0;
  uint64_t mask = 0;
  uint8_t length = 0;
  uint8_t code = 0;
};

constexpr size_t kWordSize = sizeof(uint64_t);

constexpr Candidate MakeCandidate(std::string_view text, uint8_t code) {
  Candidate candidate;
  for (size_t k = 0; k < text.size(); ++k) {
    const size_t shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
    candidate.bytes |= uint64_t{static_cast<uint8_t>(text[k])} << shift;
    candidate.mask |= uint64_t{0xFF} << shift;
  }
  candidate.length = static_cast<uint8_t>(text.size());
  candidate.code = code;
  return candidate;
}

constexpr size_t CountCandidates() {
  size_t count = 0;
  for (const Keyword& entry : kKeywordTable) {
    if (!IsKeywordCode(entry.code)) continue;  // the space entry
    count += entry.abbreviation == kNoAbbreviation ? size_t{1} : size_t{2};
  }
  return count;
}

constexpr size_t kCandidateCount = CountCandidates();
static_assert(kCandidateCount == 130);

// The candidates grouped by their first byte, each group in code order (a
// keyword before its abbreviation, though the two never start at one place):
// the group of byte b is [groupStart[b], groupStart[b + 1]).
struct CandidateGroups {
  std::array<Candidate, kCandidateCount> candidates{};
  std::array<uint8_t, 257> groupStart{};
};

constexpr CandidateGroups BuildCandidateGroups() {
  CandidateGroups groups{};
  size_t next = 0;
  for (size_t first = 0; first < 256; ++first) {
    groups.groupStart[first] = static_cast<uint8_t>(next);
    for (const Keyword& entry : kKeywordTable) {
      if (!IsKeywordCode(entry.code)) continue;  // the space entry
      if (static_cast<uint8_t>(entry.keyword[0]) == first) {
        groups.candidates[next++] = MakeCandidate(entry.keyword, entry.code);
      }
      if (entry.abbreviation != kNoAbbreviation &&
          static_cast<uint8_t>(entry.abbreviation[0]) == first) {
        groups.candidates[next++] = MakeCandidate(entry.abbreviation, entry.code);
      }
    }
  }
  groups.groupStart[256] = static_cast<uint8_t>(next);
  return groups;
}

constexpr CandidateGroups kGroups = BuildCandidateGroups();

constexpr bool CandidatesFitAWord() {
  for (const Keyword& entry : kKeywordTable) {
    if (entry.keyword.size() > kWordSize || entry.abbreviation.size() > kWordSize) return false;
  }
  return true;
}
static_assert(CandidatesFitAWord());

// A byte of code that would not read back as typed.
constexpr bool IsStrayByte(uint8_t byte) {
  const bool upperCase = byte >= 'A' && byte <= 'Z';
  const bool control = byte < 0x20 || byte == 0x7F;
  const bool high = byte >= 0x80 && byte != kPiCode;
  return upperCase || control || high;
}

// What a byte of code asks of the reading, decided by the byte alone.
enum class ByteKind : uint8_t { Kept, Stray, Dropped, Quote, StartsCandidates };

constexpr std::array<ByteKind, 256> BuildByteKinds() {
  std::array<ByteKind, 256> kinds{};
  for (size_t byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    if (kGroups.groupStart[byte] != kGroups.groupStart[byte + 1]) {
      kinds[byte] = ByteKind::StartsCandidates;
    } else if (b == kSpace || b == kTab) {
      kinds[byte] = ByteKind::Dropped;
    } else if (b == kQuote) {
      kinds[byte] = ByteKind::Quote;
    } else if (b == static_cast<uint8_t>(kNamePlace)) {
      kinds[byte] = ByteKind::Kept;  // a name, taken as written
    } else if (IsStrayByte(b)) {
      kinds[byte] = ByteKind::Stray;
    } else {
      kinds[byte] = ByteKind::Kept;
    }
  }
  return kinds;
}

constexpr std::array<ByteKind, 256> kByteKinds = BuildByteKinds();

// A byte that starts candidates but matches none is kept as it stands, so no
// such byte may be stray.
constexpr bool NoCandidateStartsWithAStrayByte() {
  for (size_t byte = 0; byte < 256; ++byte) {
    if (kGroups.groupStart[byte] != kGroups.groupStart[byte + 1] &&
        IsStrayByte(static_cast<uint8_t>(byte))) {
      return false;
    }
  }
  return true;
}
static_assert(NoCandidateStartsWithAStrayByte());

// Where a string that opens at the quote at `quote` ends: after its closing
// quote, or at the end of the body.
inline size_t StringEnd(const char* text, size_t quote, size_t size) {
  const void* closing = std::memchr(text + quote + 1, kQuote, size - quote - 1);
  return closing == nullptr ? size
                            : static_cast<size_t>(static_cast<const char*>(closing) - text) + 1;
}

// Where DATA items that start at `from` end: at the first colon outside
// double quotes, which is then read as code again, or at the end of the body.
inline size_t DataItemsEnd(const char* text, size_t from, size_t size) {
  bool quoted = false;
  size_t end = from;
  for (; end < size; ++end) {
    if (text[end] == kQuote) {
      quoted = !quoted;
    } else if (text[end] == kColon && !quoted) {
      break;
    }
  }
  return end;
}

// The first candidate in code order that the text at `at` starts with, `byte`
// its first byte; none when no keyword or abbreviation starts there. A whole
// word is loaded: the body has a word of zeros after its end.
inline const Candidate* MatchAt(const char* at, uint8_t byte) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  for (size_t i = kGroups.groupStart[byte]; i < kGroups.groupStart[byte + 1u]; ++i) {
    const Candidate& candidate = kGroups.candidates[i];
    if ((word & candidate.mask) == candidate.bytes) return &candidate;
  }
  return nullptr;
}

}  // namespace

TokenizedBody TokenizeBody(std::string& body, Spaces spaces) {
  const size_t size = body.size();
  // Zeros after the end let every place load a whole word; no candidate holds
  // a zero byte, so none matches the padding. The codes are written over the
  // text already read: the result is never longer than what it was made of.
  body.append(kWordSize, '\0');
  char* const text = body.data();
  size_t read = 0;
  size_t write = 0;
  const auto copyTo = [&](size_t end) {
    std::memmove(text + write, text + read, end - read);
    write += end - read;
    read = end;
  };
  TokenizedBody result;
  while (read < size) {
    const auto byte = static_cast<uint8_t>(text[read]);
    switch (kByteKinds[byte]) {
      case ByteKind::Kept:
        text[write++] = text[read++];
        continue;
      case ByteKind::Stray:
        if (result.code == BodyCode::Clean) {
          result.code = BodyCode::StrayByte;
          result.firstStray = read;
        }
        text[write++] = text[read++];
        continue;
      case ByteKind::Dropped:
        ++read;
        if (spaces == Spaces::Kept) text[write++] = kSpace;
        continue;
      case ByteKind::Quote:
        copyTo(StringEnd(text, read, size));
        continue;
      case ByteKind::StartsCandidates:
        break;
    }
    const Candidate* match = MatchAt(text + read, byte);
    if (match == nullptr) {
      text[write++] = text[read++];
      continue;
    }
    text[write++] = static_cast<char>(match->code);
    read += match->length;
    // After rem the rest of the body is copied, after data its items.
    if (match->code == kRemarkCode) {
      copyTo(size);
    } else if (match->code == kDataCode) {
      copyTo(DataItemsEnd(text, read, size));
    }
  }
  body.resize(write);
  return result;
}

void DropSpacesInCode(std::string& tokenized) {
  char* const text = tokenized.data();
  const size_t size = tokenized.size();
  size_t write = 0;
  for (size_t read = 0; read < size;) {
    const char c = text[read];
    const auto byte = static_cast<uint8_t>(c);
    if (c == kSpace) {
      ++read;
      continue;
    }
    if (c != kQuote && byte != kRemarkCode && byte != kDataCode) {
      text[write++] = text[read++];
      continue;
    }
    // A string, a remark or DATA items: copied as they stand.
    const size_t end = c == kQuote           ? StringEnd(text, read, size)
                       : byte == kRemarkCode ? size
                                             : DataItemsEnd(text, read + 1, size);
    std::memmove(text + write, text + read, end - read);
    write += end - read;
    read = end;
  }
  tokenized.resize(write);
}

}  // namespace c64
