#include "baspack/tokenizer.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "baspack/search_replace.h"
#include "common/keyword_table.h"

namespace baspack {

namespace {

// A 64-bit summary of which bytes a text holds: each lower-case and each
// upper-case letter has a bit of its own, other bytes share the rest. A
// pattern can only occur in a piece whose summary covers the pattern's.
constexpr uint64_t ByteBit(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return uint64_t{1} << (byte - 'a');
  if (byte >= 'A' && byte <= 'Z') return uint64_t{1} << (26 + byte - 'A');
  return uint64_t{1} << (52 + byte % 12);
}

constexpr uint64_t Summary(std::string_view text) {
  uint64_t bits = 0;
  for (const char c : text) bits |= ByteBit(static_cast<uint8_t>(c));
  return bits;
}

// One replacement of the keyword pass, with what can be worked out beforehand.
struct TokenPattern {
  std::string_view text;
  uint8_t code;
  uint64_t summary;
  SkipTable table;
};

constexpr size_t CountPatterns() {
  size_t count = 0;
  for (const c64::Keyword& entry : c64::kKeywordTable) {
    count += entry.abbreviation == c64::kNoAbbreviation ? size_t{1} : size_t{2};
  }
  return count;
}

// The keyword table in the order the pass works through it: for each code its
// keyword, then its abbreviation.
constexpr auto BuildTokenPatterns() {
  std::array<TokenPattern, CountPatterns()> patterns{};
  size_t i = 0;
  for (const c64::Keyword& entry : c64::kKeywordTable) {
    patterns[i++] = {entry.keyword, entry.code, Summary(entry.keyword),
                     BuildSkipTable(entry.keyword)};
    if (entry.abbreviation != c64::kNoAbbreviation) {
      patterns[i++] = {entry.abbreviation, entry.code, Summary(entry.abbreviation),
                       BuildSkipTable(entry.abbreviation)};
    }
  }
  return patterns;
}

constexpr auto kTokenPatterns = BuildTokenPatterns();
static_assert(kTokenPatterns.size() == 131);

// The space entry (0xCC) deletes; every other entry puts its code in place.
constexpr uint8_t kDeleteSpaces = 0xCC;

size_t Find(char c, std::string_view text) {
  const size_t at = text.find(c);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

void ReplaceKeywords(std::string& piece) {
  const uint64_t present = Summary(piece);
  for (const TokenPattern& pattern : kTokenPatterns) {
    if ((pattern.summary & ~present) != 0) continue;  // a byte of it is missing
    const char code = static_cast<char>(pattern.code);
    const std::string_view replacement =
        pattern.code == kDeleteSpaces ? std::string_view() : std::string_view(&code, 1);
    ReplaceAll(pattern.text, replacement, piece, pattern.table);
  }
}

void TokenizeBody(std::string& body) {
  // Works through the pieces in a loop: a body may hold any number of strings
  // and DATA statements.
  std::string result;
  result.reserve(body.size());
  std::string_view rest = body;
  std::string head;
  const auto tokenize = [&](std::string_view piece) {
    head.assign(piece);
    ReplaceKeywords(head);
    result += head;
  };
  while (!rest.empty()) {
    const size_t quote = Find('"', rest);
    const std::string_view beforeString = quote > 0 ? rest.substr(0, quote) : rest;
    const size_t remark = FindFirst("rem", beforeString);
    const size_t data = FindFirst("data", beforeString);

    if (remark > 0 && (data == 0 || remark < data)) {
      // Everything after the letters rem belongs to the remark.
      tokenize(rest.substr(0, remark + 2));
      result += rest.substr(remark + 2);
      break;
    }
    std::string_view after;
    if (data > 0) {
      // DATA items run to the next colon, which ends them even inside quotes.
      tokenize(rest.substr(0, data + 3));
      after = rest.substr(data + 3);
      const size_t colon = Find(':', after);
      if (colon == 0) {
        result += after;
        break;
      }
      result += after.substr(0, colon);
      rest = after.substr(colon);
      continue;
    }
    // Plain code up to and including an opening double quote, then the string
    // up to its closing quote, carried over unchanged.
    tokenize(beforeString);
    after = rest.substr(beforeString.size());
    const size_t closing = Find('"', after);
    if (closing == 0) {
      result += after;
      break;
    }
    result += after.substr(0, closing);
    rest = after.substr(closing);
  }
  body = std::move(result);
}

}  // namespace baspack
