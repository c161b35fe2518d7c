// The tokenizer's rule applied literally, for property tests and fuzz targets
// to compare the real one with: at each place every keyword and abbreviation
// is tried in code order, with no tables and no speed-ups.
#pragma once

#include <string>
#include <string_view>

#include "core/keyword_table.h"

namespace testing_support {

struct ReferenceTokens {
  std::string body;
  bool strayByte = false;
  size_t firstStray = 0;  // where in the text, when strayByte
};

inline ReferenceTokens ReferenceTokenize(std::string_view text) {
  ReferenceTokens result;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      const size_t closing = text.find('"', at + 1);
      const size_t end = closing == std::string_view::npos ? text.size() : closing + 1;
      result.body += text.substr(at, end - at);
      at = end;
      continue;
    }
    if (c == ' ' || c == '\t') {
      ++at;
      continue;
    }
    const std::string_view rest = text.substr(at);
    const c64::Keyword* found = nullptr;
    size_t length = 0;
    for (const c64::Keyword& entry : c64::kKeywordTable) {
      if (entry.code == 0xCC) continue;
      if (entry.keyword[0] != c && entry.abbreviation[0] != c) continue;  // only for speed
      if (rest.substr(0, entry.keyword.size()) == entry.keyword) {
        found = &entry;
        length = entry.keyword.size();
        break;
      }
      if (entry.abbreviation != c64::kNoAbbreviation &&
          rest.substr(0, entry.abbreviation.size()) == entry.abbreviation) {
        found = &entry;
        length = entry.abbreviation.size();
        break;
      }
    }
    if (found == nullptr) {
      // 00 stands for a name and is kept as it is.
      const auto byte = static_cast<unsigned char>(c);
      const bool stray = (byte >= 'A' && byte <= 'Z') || (byte < 0x20 && byte != 0x00) ||
                         byte == 0x7F || (byte >= 0x80 && byte != 0xFF);
      if (stray && !result.strayByte) {
        result.strayByte = true;
        result.firstStray = at;
      }
      result.body += c;
      ++at;
      continue;
    }
    result.body += static_cast<char>(found->code);
    at += length;
    if (found->keyword == "rem") {
      result.body += text.substr(at);
      break;
    }
    if (found->keyword == "data") {
      bool quoted = false;
      while (at < text.size() && (quoted || text[at] != ':')) {
        if (text[at] == '"') quoted = !quoted;
        result.body += text[at++];
      }
    }
  }
  return result;
}

}  // namespace testing_support
