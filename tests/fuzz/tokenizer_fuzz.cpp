// The tokenizer on arbitrary bodies: a body never grows, the one-reading
// keyword pass equals the literal one, and FindFirst and ReplaceAll agree with
// a naive left-to-right reference for a pattern cut from the input.
#include <cstdlib>
#include <string>
#include <string_view>

#include "baspack/search_replace.h"
#include "baspack/tokenizer.h"
#include "tests/support/reference_search.h"

using testing_support::LiteralKeywordPass;
using testing_support::NaiveFind;
using testing_support::NaiveReplace;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string body = input;
  baspack::TokenizeBody(body);
  if (body.size() > input.size()) std::abort();

  std::string piece = input;
  baspack::ReplaceKeywords(piece);
  if (piece != LiteralKeywordPass(input)) std::abort();

  if (size < 2) return 0;
  // First byte: the pattern's length; then the pattern, a short replacement
  // and the text.
  const size_t patternLength = 1 + data[0] % 8;
  if (size < 1 + patternLength) return 0;
  const std::string_view pattern(input.data() + 1, patternLength);
  const std::string_view rest = std::string_view(input).substr(1 + patternLength);
  const size_t replacementLength = rest.empty() ? 0 : static_cast<uint8_t>(rest[0]) % 3u;
  const std::string_view replacement = rest.substr(0, replacementLength);
  const std::string_view text = rest.substr(replacement.size());
  if (baspack::FindFirst(pattern, text) != NaiveFind(pattern, text)) std::abort();
  std::string replaced(text);
  baspack::ReplaceAll(pattern, replacement, replaced);
  if (replaced != NaiveReplace(pattern, replacement, text)) std::abort();
  return 0;
}
