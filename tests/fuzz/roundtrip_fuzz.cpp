// Any program comes back through BasList -c -s and BASPACK -c -s byte for
// byte: the fuzzer's bytes, cut at 00, are the bodies of the program's lines
// (at most 250 bytes each), whatever they hold in code, strings, remarks and
// DATA items. The first byte chooses whether both sides also read capitals.
//
// Each line comes back alone, so a few lines are as good as a full program:
// the bodies are taken from the first kBodyBytes only. A line of bytes that no
// program was typed as costs the lister dozens of read-backs before it is
// written all by name, and a whole program of them (the fixtures, a grown
// corpus) made a run take tens of milliseconds.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/convert.h"

namespace {

constexpr size_t kBodyBytes = 4 * c64::kLongestBody;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool upperCase = (data[0] & 1) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                               std::min(size - 1, kBodyBytes));
  c64::WriterState state;
  std::string program(c64::kLoadAddressBytes);
  int32_t number = 0;
  std::string body;
  const auto endLine = [&] {
    if (body.empty()) return;
    if (c64::EncodeProgramLine(std::to_string(number++) + " " + body, state, program) !=
        c64::LineFault::None) {
      std::abort();
    }
    body.clear();
  };
  for (const char c : bytes) {
    if (c == '\0' || body.size() == c64::kLongestBody) endLine();
    if (c != '\0') body += c;
  }
  endLine();
  program += c64::kEndMarker;

  const c64::ListResult listed =
      c64::List(program, {.withNames = true, .upperCase = upperCase, .keepSpaces = true});
  if (listed.end != c64::ListEnd::Complete) std::abort();
  for (const char c : listed.listing) {
    if ((c < 0x20 || c > 0x7E) && c != '\r' && c != '\n') std::abort();
  }
  const c64::PackResult again =
      c64::Pack(listed.listing, {.withNames = true, .upperCase = upperCase, .keepSpaces = true});
  if (again.program != program) std::abort();
  return 0;
}
