// Any program comes back through BasList -c -s and BASPACK -c -s byte for
// byte: the fuzzer's bytes, cut at 00, are the bodies of the program's lines
// (at most 250 bytes each), whatever they hold in code, strings, remarks and
// DATA items. The first byte chooses whether both sides also read capitals.
#include <cstdlib>
#include <string>

#include "core/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool upperCase = (data[0] & 1) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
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
    if (state.nextAddress > 0xF000 || number > 60000) break;  // the program is full
    if (c == '\0' || body.size() == c64::kLongestBody) endLine();
    if (c != '\0') body += c;
  }
  if (state.nextAddress <= 0xF000) endLine();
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
