// The browser tests' native side of the speed comparison, and their source of
// long listings: writes the benchmarks' listing of LINES lines to FILE, then
// packs it in memory as the page packs (with the listing of the accepted
// lines, names as given) and prints the best of a few runs in bytes per second.
// Usage: native_pack LINES FILE NAMES(0 or 1)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/listing.h"
#include "core/convert.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: native_pack LINES FILE NAMES\n", stderr);
    return 2;
  }
  const std::string listing = bench::RealisticListing(std::strtoul(argv[1], nullptr, 10));
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr || std::fwrite(listing.data(), 1, listing.size(), file) != listing.size() ||
      std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  const c64::PackOptions options{.withListing = true, .withNames = argv[3][0] == '1'};
  double best = 0;
  size_t programSize = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const c64::PackResult packed = c64::Pack(listing, options);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    programSize = packed.program.size();
    const double rate = static_cast<double>(listing.size()) / took.count();
    if (rate > best) best = rate;
  }
  std::printf("%zu bytes in, %zu bytes out, %.0f bytes/s\n", listing.size(), programSize, best);
  return 0;
}
