// The tokenizer on arbitrary bodies: it gives the bytes and the stray-byte
// verdict of the left-to-right rule applied literally, and a body never grows.
#include <cstdlib>
#include <string>

#include "core/tokenizer.h"
#include "tests/support/reference_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const testing_support::ReferenceTokens reference = testing_support::ReferenceTokenize(input);
  std::string body = input;
  const c64::TokenizedBody tokenized = c64::TokenizeBody(body);
  if (body.size() > input.size()) std::abort();
  if (body != reference.body) std::abort();
  if ((tokenized.code == c64::BodyCode::StrayByte) != reference.strayByte) std::abort();
  if (reference.strayByte && tokenized.firstStray != reference.firstStray) std::abort();
  return 0;
}
