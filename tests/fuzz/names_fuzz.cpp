// Any bytes in the strings of a program come back through BasList -c and
// BASPACK -c: the fuzzer's bytes, cut at 00 and at the quote, are the strings
// of PRINT lines; the listing with names is printable ASCII and packs into
// the same program. The first byte sets how long a string may grow before it
// is cut (16 to 200 bytes): a line whose bytes must each be named costs the
// lister a reading of the line for each, so lines of every length are tried
// without every input paying for the longest. Its lowest bit has the listing
// written to be read with Ahoy!'s brackets too.
#include <cstdlib>
#include <string>

#include "core/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t longest = 16 + data[0] % 185;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  c64::WriterState state;
  std::string program(c64::kLoadAddressBytes);
  std::string body = "\x99\"";
  int32_t number = 0;
  const auto endLine = [&] {
    body += '"';
    if (c64::EncodeProgramLine(std::to_string(number++) + " " + body, state, program) !=
        c64::LineFault::None) {
      std::abort();
    }
    body = "\x99\"";
  };
  for (const char c : bytes) {
    if (state.nextAddress > 0xF000 || number > 60000) break;  // the program is full
    if (c == '\0' || c == '"' || body.size() >= longest) {
      endLine();
      if (c == '\0' || c == '"') continue;
    }
    body += c;
  }
  endLine();
  program += c64::kEndMarker;

  const bool brackets = (data[0] & 1) != 0;
  const c64::ListResult listed = c64::List(program, {.withNames = true, .bracketNames = brackets});
  if (listed.end != c64::ListEnd::Complete) std::abort();
  for (const char c : listed.listing) {
    if ((c < 0x20 || c > 0x7E) && c != '\r' && c != '\n') std::abort();
  }
  if (c64::Pack(listed.listing, {.withNames = true, .bracketNames = brackets}).program != program) {
    std::abort();
  }
  return 0;
}
