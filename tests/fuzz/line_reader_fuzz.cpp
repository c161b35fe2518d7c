// The text line reader on arbitrary bytes, handed over in pieces whose sizes
// the input chooses: every byte before the first Ctrl-Z is taken exactly
// once, lines hold no line-end bytes, and the lines do not depend on where
// the pieces were cut.
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_lines.h"

namespace {

struct Taken {
  std::vector<std::string> lines;
  uint64_t bytes = 0;
};

Taken ReadInPieces(std::string_view bytes, size_t pieceSize) {
  Taken taken;
  const auto keep = [&](const c64::TextLine& line) {
    if (line.text.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string_view::npos) {
      std::abort();
    }
    if (!line.tooLong && line.text.size() != line.length) std::abort();
    taken.lines.emplace_back(line.text);
    taken.bytes += line.length + line.lineEndLength;
  };
  c64::TextLineReader reader;
  for (size_t at = 0; at < bytes.size(); at += pieceSize) {
    reader.Feed(bytes.substr(at, pieceSize), keep);
  }
  reader.Finish(keep);
  return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t pieceSize = data[0] % 16 + 1u;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t textEnd = std::min(bytes.find('\x1a'), bytes.size());
  const Taken whole = ReadInPieces(bytes, bytes.size() + 1);
  const Taken pieces = ReadInPieces(bytes, pieceSize);
  if (whole.bytes != textEnd || pieces.bytes != textEnd) std::abort();
  if (whole.lines != pieces.lines) std::abort();
  return 0;
}
