// What the warnings of packed lines (core/line_warnings.h) cost: packing the
// largest program a file holds, its lines realistic ones with jumps and
// names, with the summary's hook alone (as the console packs with no
// warnings) and with the warnings under it. The two are to stay within 10 %.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/listing.h"
#include "core/line_warnings.h"
#include "core/packer.h"
#include "core/summary/run_summary.h"

namespace {

class Discard final : public c64::ConversionSink {
 public:
  void WriteProgram(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void WriteListing(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void Report(const c64::Event&) override {}
};

void PackLargestListing(benchmark::State& state, bool withWarnings) {
  const std::string listing = bench::RealisticListing(2142);
  constexpr c64::PackOptions kOptions{};
  uint64_t warnings = 0;
  for (auto _ : state) {
    Discard sink;
    c64::Packer packer(listing.size(), kOptions);
    std::optional<c64::LineWarnings> lineWarnings;
    c64::ListingClues clues(withWarnings ? &lineWarnings.emplace(kOptions) : nullptr);
    packer.SetLineHook(&clues);
    packer.Feed(listing, sink);
    packer.Finish(sink);
    if (lineWarnings) warnings = lineWarnings->Finish().size();
    benchmark::DoNotOptimize(packer.ProgramSize());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(listing.size()));
  state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK_CAPTURE(PackLargestListing, withoutWarnings, false);
BENCHMARK_CAPTURE(PackLargestListing, withWarnings, true);

}  // namespace
