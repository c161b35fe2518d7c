#include "baspack/tokenizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "baspack/search_replace.h"
#include "common/keyword_table.h"

namespace baspack {

namespace {

// The space of 0xCC is no keyword: it stands for deleting every space once
// all keywords and abbreviations are replaced.
constexpr uint8_t kDeleteSpaces = 0xCC;

struct TokenPattern {
  std::string_view text;
  uint8_t code;
};

constexpr size_t CountPatterns() {
  size_t count = 0;
  for (const c64::Keyword& entry : c64::kKeywordTable) {
    if (entry.code == kDeleteSpaces) continue;
    count += entry.abbreviation == c64::kNoAbbreviation ? size_t{1} : size_t{2};
  }
  return count;
}

// The order of the keyword pass: for each code its keyword, then its
// abbreviation.
constexpr auto kTokenPatterns = [] {
  std::array<TokenPattern, CountPatterns()> patterns{};
  size_t i = 0;
  for (const c64::Keyword& entry : c64::kKeywordTable) {
    if (entry.code == kDeleteSpaces) continue;
    patterns[i++] = {entry.keyword, entry.code};
    if (entry.abbreviation != c64::kNoAbbreviation)
      patterns[i++] = {entry.abbreviation, entry.code};
  }
  return patterns;
}();
static_assert(kTokenPatterns.size() == 130);

// Patterns are at most 8 bytes, so each is compared with the text in one go:
// its bytes packed into a word, and a mask over as many bytes as it has.
struct PackedPattern {
  uint64_t bytes = 0;
  uint64_t mask = 0;
};

constexpr auto kPackedPatterns = [] {
  std::array<PackedPattern, kTokenPatterns.size()> packed{};
  for (size_t i = 0; i < kTokenPatterns.size(); ++i) {
    const std::string_view text = kTokenPatterns[i].text;
    for (size_t k = 0; k < text.size(); ++k) {
      // Byte k of the text is byte k of the word as memory holds it.
      const size_t shift = std::endian::native == std::endian::little ? 8 * k : 56 - 8 * k;
      packed[i].bytes |= uint64_t{static_cast<uint8_t>(text[k])} << shift;
      packed[i].mask |= uint64_t{0xFF} << shift;
    }
  }
  return packed;
}();
static_assert(std::all_of(kTokenPatterns.begin(), kTokenPatterns.end(),
                          [](const TokenPattern& p) { return p.text.size() <= 8; }));

// Candidates by the first two bytes, folded into 12 bits; a candidate is then
// compared whole. Patterns of one byte are found by that byte alone.
constexpr uint16_t PairSlot(uint8_t first, uint8_t second) {
  return static_cast<uint16_t>((first & 0x3F) << 6 | (second & 0x3F));
}

constexpr size_t kMostPatternsPerSlot = 8;
struct Candidates {
  uint8_t count = 0;
  std::array<uint8_t, kMostPatternsPerSlot> patterns{};
};

struct CandidateTables {
  std::array<uint8_t, 4096> slotList{};  // 0: none, else a list number plus 1
  std::array<Candidates, kTokenPatterns.size()> lists{};
  std::array<uint8_t, 256> singleBytePattern{};  // a pattern number plus 1, or 0
  std::array<bool, 256> startsAPattern{};
};

constexpr CandidateTables BuildCandidateTables() {
  CandidateTables tables{};
  size_t listCount = 0;
  for (size_t i = 0; i < kTokenPatterns.size(); ++i) {
    const std::string_view text = kTokenPatterns[i].text;
    tables.startsAPattern[static_cast<uint8_t>(text[0])] = true;
    if (text.size() == 1) {
      tables.singleBytePattern[static_cast<uint8_t>(text[0])] = static_cast<uint8_t>(i + 1);
      continue;
    }
    uint8_t& slot =
        tables.slotList[PairSlot(static_cast<uint8_t>(text[0]), static_cast<uint8_t>(text[1]))];
    if (slot == 0) slot = static_cast<uint8_t>(++listCount);
    Candidates& list = tables.lists[slot - 1u];
    list.patterns[list.count++] = static_cast<uint8_t>(i);  // overflow fails the build
  }
  return tables;
}

constexpr CandidateTables kCandidates = BuildCandidateTables();

// Up to 8 bytes of the piece from `at`, zero beyond its end. No pattern holds
// a zero byte, so a pattern never matches the padding.
uint64_t BytesAt(std::string_view piece, size_t at) {
  uint64_t word = 0;
  if (piece.size() - at >= sizeof word) {
    std::memcpy(&word, piece.data() + at, sizeof word);  // one load
  } else {
    std::memcpy(&word, piece.data() + at, piece.size() - at);
  }
  return word;
}

// A pattern's place in the pass and where it occurs in the original piece.
struct Occurrence {
  uint8_t pattern;
  uint32_t at;
};

// What the pass did to a byte of the original piece: 0 nothing, a code at the
// first byte of a replaced text, kInsideReplacement at its other bytes.
constexpr uint8_t kInsideReplacement = 1;

constexpr std::string_view kQuote = "\"";
constexpr std::string_view kColon = ":";
constexpr std::string_view kRemark = "rem";
constexpr std::string_view kData = "data";
constexpr SkipTable kRemarkTable = BuildSkipTable(kRemark);
constexpr SkipTable kDataTable = BuildSkipTable(kData);

constexpr size_t kNowhere = std::string_view::npos;

// Where a pattern next begins in a body, at or after an offset. The pieces of
// a body are taken from left to right, so a place once found stays the answer
// until the offset passes it: each pattern is searched for once over the whole
// body, however many strings and DATA statements it holds.
class NextPlace {
 public:
  // A pattern of one byte needs no table: it is found with memchr.
  NextPlace(std::string_view body, std::string_view pattern, const SkipTable* table)
      : body_(body), pattern_(pattern), table_(table) {}

  size_t From(size_t offset) {
    if (!searched_ || (place_ != kNowhere && place_ < offset)) {
      if (table_ == nullptr) {
        place_ = body_.find(pattern_[0], offset);
      } else {
        const size_t found = SkipSearch(pattern_, body_.substr(offset), *table_);
        place_ = found == 0 ? kNowhere : offset + found - 1;
      }
      searched_ = true;
    }
    return place_;
  }

 private:
  std::string_view body_;
  std::string_view pattern_;
  const SkipTable* table_;
  bool searched_ = false;
  size_t place_ = kNowhere;
};

}  // namespace

// The pass means: for each pattern in order, ReplaceAll of it by its code over
// the whole piece, then ReplaceAll of the space by nothing. Doing that
// literally reads the piece 131 times; this reads it once. A replacement puts a
// code of 0x80 or above in place of its text and no pattern holds such a byte,
// so every occurrence the pass can meet is an occurrence in the original piece
// lying wholly in text that no earlier replacement took. Taking, pattern by
// pattern in the pass's order, the original occurrences from left to right
// that touch no byte taken so far gives exactly the occurrences the successive
// replacements replace (an occurrence overlapping the one of its own pattern
// taken just before touches that one's bytes). Spaces, whose deletion joins
// text, go last.
void ReplaceKeywords(std::string& piece) {
  thread_local std::vector<Occurrence> occurrences;
  thread_local std::vector<uint8_t> taken;
  occurrences.clear();
  for (size_t at = 0; at < piece.size(); ++at) {
    const auto first = static_cast<uint8_t>(piece[at]);
    if (!kCandidates.startsAPattern[first]) continue;
    if (const uint8_t single = kCandidates.singleBytePattern[first]; single != 0) {
      occurrences.push_back({static_cast<uint8_t>(single - 1), static_cast<uint32_t>(at)});
    }
    if (at + 1 == piece.size()) break;
    const uint8_t list = kCandidates.slotList[PairSlot(first, static_cast<uint8_t>(piece[at + 1]))];
    if (list == 0) continue;
    const uint64_t text = BytesAt(piece, at);
    const Candidates& candidates = kCandidates.lists[list - 1u];
    for (size_t k = 0; k < candidates.count; ++k) {
      const PackedPattern& pattern = kPackedPatterns[candidates.patterns[k]];
      if ((text & pattern.mask) == pattern.bytes) {
        occurrences.push_back({candidates.patterns[k], static_cast<uint32_t>(at)});
      }
    }
  }
  if (occurrences.empty()) {
    std::erase(piece, ' ');
    return;
  }
  // Into the pass's order, keeping positions ascending within each pattern. A
  // line holds few occurrences, for which inserting beats a general sort.
  const auto inPassOrder = [](const Occurrence& a, const Occurrence& b) {
    return a.pattern < b.pattern;
  };
  constexpr size_t kFewOccurrences = 48;
  if (occurrences.size() <= kFewOccurrences) {
    for (size_t i = 1; i < occurrences.size(); ++i) {
      const Occurrence moving = occurrences[i];
      size_t j = i;
      for (; j > 0 && inPassOrder(moving, occurrences[j - 1]); --j)
        occurrences[j] = occurrences[j - 1];
      occurrences[j] = moving;
    }
  } else {
    std::stable_sort(occurrences.begin(), occurrences.end(), inPassOrder);
  }

  taken.assign(piece.size(), 0);
  for (const Occurrence& occurrence : occurrences) {
    const TokenPattern& pattern = kTokenPatterns[occurrence.pattern];
    const auto first = taken.begin() + occurrence.at;
    const auto last = first + static_cast<std::ptrdiff_t>(pattern.text.size());
    if (std::any_of(first, last, [](uint8_t b) { return b != 0; })) continue;
    *first = pattern.code;
    std::fill(first + 1, last, kInsideReplacement);
  }

  size_t write = 0;
  for (size_t read = 0; read < piece.size(); ++read) {
    if (taken[read] == kInsideReplacement) continue;
    if (taken[read] != 0) {
      piece[write++] = static_cast<char>(taken[read]);
    } else if (piece[read] != ' ') {
      piece[write++] = piece[read];
    }
  }
  piece.resize(write);
}

void TokenizeBody(std::string& body) {
  thread_local std::string result;
  thread_local std::string head;
  result.clear();
  const std::string_view text = body;
  const auto tokenize = [&](size_t from, size_t to) {
    head.assign(text.substr(from, to - from));
    ReplaceKeywords(head);
    result += head;
  };
  const auto keep = [&](size_t from, size_t to) { result += text.substr(from, to - from); };
  NextPlace quotes(text, kQuote, nullptr);
  NextPlace colons(text, kColon, nullptr);
  NextPlace remarks(text, kRemark, &kRemarkTable);
  NextPlace datas(text, kData, &kDataTable);

  // The piece from `at` runs to its first double quote, that included; rem
  // and data count only when they begin before that quote.
  size_t at = 0;
  while (at < text.size()) {
    const size_t quote = quotes.From(at);
    const size_t pieceEnd = quote == kNowhere ? text.size() : quote + 1;
    size_t remark = remarks.From(at);
    if (remark != kNowhere && remark > quote) remark = kNowhere;
    size_t data = datas.From(at);
    if (data != kNowhere && data > quote) data = kNowhere;

    if (remark != kNowhere && (data == kNowhere || remark < data)) {
      // Everything after the letters rem belongs to the remark.
      tokenize(at, remark + kRemark.size());
      keep(remark + kRemark.size(), text.size());
      break;
    }
    if (data != kNowhere) {
      // DATA items run to the next colon, which ends them even inside quotes.
      const size_t itemsStart = data + kData.size();
      tokenize(at, itemsStart);
      const size_t colon = colons.From(itemsStart);
      if (colon == kNowhere) {
        keep(itemsStart, text.size());
        break;
      }
      keep(itemsStart, colon + 1);
      at = colon + 1;
      continue;
    }
    // Plain code up to and including an opening double quote, then the string
    // up to its closing quote, carried over unchanged.
    tokenize(at, pieceEnd);
    if (quote == kNowhere) break;
    const size_t closing = quotes.From(quote + 1);
    if (closing == kNowhere) {
      keep(quote + 1, text.size());
      break;
    }
    keep(quote + 1, closing + 1);
    at = closing + 1;
  }
  body.swap(result);
}

}  // namespace baspack
