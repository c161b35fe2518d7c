// The text line reader on arbitrary bytes: every byte before the first
// Ctrl-Z is taken exactly once, lines hold no line-end bytes, and the reader
// always comes to an end.
#include <cstdlib>
#include <string_view>

#include "common/files.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  c64::InputFile input;
  if (input.TrialOpen(fuzzing::ScratchFileWith(data, size)) != 0) std::abort();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t textEnd = std::min(bytes.find('\x1a'), size);
  size_t taken = 0;
  std::string line;
  while (!input.AtTextEnd()) {
    const uint8_t lineEnd = input.ReadLine(line);
    if (line.find_first_of("\r\n\x1a") != std::string::npos) std::abort();
    if (bytes.substr(taken, line.size()) != line) std::abort();
    taken += line.size() + lineEnd;
    if (lineEnd == 0 && taken != textEnd) std::abort();
    if (taken > textEnd || input.Position() != taken) std::abort();
  }
  if (taken != textEnd) std::abort();
  return 0;
}
