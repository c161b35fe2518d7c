// BasList's reading of an arbitrary program file: it lists lines until the
// end marker or the end of the input, whatever pieces the bytes come in, and
// a listing, complete or cut, ends with a line end. With names, the listing
// of any file is printable ASCII in lines ended by CR LF.
#include <cstdlib>
#include <string>

#include "core/convert.h"

namespace {

struct Gather final : c64::ConversionSink {
  std::string listing;
  void WriteProgram(std::string_view) override { std::abort(); }
  void WriteListing(std::string_view bytes) override { listing += bytes; }
  void Report(const c64::Event& event) override {
    if (event.kind != c64::Event::Kind::Progress || event.percent > 100) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t pieceSize = data[0] % 8 + 1u;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const c64::ListResult whole = c64::List(file);
  Gather pieces;
  c64::Lister lister(file.size());
  for (size_t at = 0; at < file.size(); at += pieceSize) {
    if (!lister.Feed(file.substr(at, pieceSize), pieces)) break;
  }
  if (lister.Finish(pieces) != whole.end) std::abort();
  pieces.listing.resize(pieces.listing.size() - lister.UnfinishedBytes());
  if (pieces.listing != whole.listing) std::abort();
  if (whole.end == c64::ListEnd::NotAProgram && !whole.listing.empty()) std::abort();
  // Complete or cut, the listing holds whole lines only.
  const bool endsWithLineEnd =
      whole.listing.size() >= 2 && whole.listing.compare(whole.listing.size() - 2, 2, "\r\n") == 0;
  if (!whole.listing.empty() && !endsWithLineEnd) std::abort();

  const c64::ListResult named = c64::List(file, {.withNames = true});
  if (named.end != whole.end) std::abort();
  for (size_t at = 0; at < named.listing.size(); ++at) {
    const char c = named.listing[at];
    const bool lineEnd =
        c == '\r' && at + 1 < named.listing.size() && named.listing[at + 1] == '\n';
    if (lineEnd) {
      ++at;
    } else if (c < 0x20 || c > 0x7E) {
      std::abort();
    }
  }
  return 0;
}
