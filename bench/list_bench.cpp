// Throughput of the whole conversions in memory: listing a program file of
// about 63 KB, and packing the listing it came from.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/listing.h"
#include "core/convert.h"

namespace {

// The realistic listing, as many lines as a program file can hold.
std::string LargeListing() {
  return bench::RealisticListing(2142);
}

void ListLargeProgramWith(benchmark::State& state, c64::ListOptions options) {
  const std::string file = c64::Pack(LargeListing()).program;
  int64_t lines = 0;
  for (auto _ : state) {
    const c64::ListResult result = c64::List(file, options);
    benchmark::DoNotOptimize(result.listing.data());
    lines += static_cast<int64_t>(std::count(result.listing.begin(), result.listing.end(), '\n'));
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
  state.SetLabel("items are lines");
}
void ListLargeProgram(benchmark::State& state) {
  ListLargeProgramWith(state, {});
}
BENCHMARK(ListLargeProgram);

// With names every line is read back before it is kept.
void ListLargeProgramWithNames(benchmark::State& state) {
  ListLargeProgramWith(state, {.withNames = true});
}
BENCHMARK(ListLargeProgramWithNames);

void ListLargeProgramWithNamesAndSpaces(benchmark::State& state) {
  ListLargeProgramWith(state, {.withNames = true, .keepSpaces = true});
}
BENCHMARK(ListLargeProgramWithNamesAndSpaces);

void PackLargeListing(benchmark::State& state) {
  const std::string listing = LargeListing();
  for (auto _ : state) {
    const c64::PackResult result = c64::Pack(listing, {.withListing = true});
    benchmark::DoNotOptimize(result.program.data());
  }
  state.SetItemsProcessed(state.iterations() * 2142);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(listing.size()));
  state.SetLabel("items are lines");
}
BENCHMARK(PackLargeListing);

}  // namespace
