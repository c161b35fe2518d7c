// The simplest possible references for search, replace and the keyword pass,
// for property tests and fuzz targets to compare the real ones with.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "baspack/search_replace.h"
#include "common/keyword_table.h"

namespace testing_support {

// Tries every position from the left; 1-based, 0 when absent.
inline size_t NaiveFind(std::string_view pattern, std::string_view text) {
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (text.substr(i, pattern.size()) == pattern) return i + 1;
  }
  return 0;
}

// Replaces from left to right, never overlapping, cut as ReplaceAll cuts.
inline std::string NaiveReplace(std::string_view pattern, std::string_view replacement,
                                std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, pattern.size()) == pattern) {
      result += replacement;
      i += pattern.size();
    } else {
      result += text[i++];
    }
  }
  const size_t limit = std::max<size_t>(255, text.size());
  return result.size() > limit ? result.substr(0, limit) : result;
}

// The keyword pass as its meaning reads: every keyword, then its
// abbreviation, replaced over the whole piece in ascending order of code, and
// the spaces deleted last.
inline std::string LiteralKeywordPass(std::string piece) {
  for (const c64::Keyword& entry : c64::kKeywordTable) {
    const std::string code(1, static_cast<char>(entry.code));
    baspack::ReplaceAll(entry.keyword, entry.code == 0xCC ? "" : code, piece);
    if (entry.abbreviation != c64::kNoAbbreviation) {
      baspack::ReplaceAll(entry.abbreviation, code, piece);
    }
  }
  return piece;
}

}  // namespace testing_support
