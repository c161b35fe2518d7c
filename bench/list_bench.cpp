// Throughput of the whole conversions in memory: listing a program file of
// about 63 KB, and packing the listing it came from.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>

#include "bench/listing.h"
#include "core/convert.h"
#include "core/codes/line_codes.h"

namespace {

// The realistic listing, as many lines as a program file can hold.
std::string LargeListing() {
  return bench::RealisticListing(2142);
}

void ListLargeProgramWith(benchmark::State& state, c64::ListOptions options) {
  // Packing happens before the loop, so only the listing is timed.
  const std::string file = c64::Pack(LargeListing()).program;
  int64_t lines = 0;
  for (auto _ : state) {
    const c64::ListResult result = c64::List(file, options);
    benchmark::DoNotOptimize(result.listing.data());
    // Lines are counted by their line feeds in the listing, inside the timed loop, and add up over
    // all iterations.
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
  // Generated once outside the loop, so the time covers packing alone.
  const std::string listing = LargeListing();
  for (auto _ : state) {
    const c64::PackResult result = c64::Pack(listing, {.withListing = true});
    benchmark::DoNotOptimize(result.program.data());
  }
  // Nothing counts lines here, so this number must stay equal to the one in LargeListing.
  state.SetItemsProcessed(state.iterations() * 2142);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(listing.size()));
  state.SetLabel("items are lines");
}
BENCHMARK(PackLargeListing);

// The magazines' codes beside the conversions with names (-c -k ALG), to
// hold against the runs with names alone above.
class Discard final : public c64::ConversionSink {
 public:
  // The sink stores nothing, so no time goes into collecting output; DoNotOptimize keeps the
  // compiler from dropping the work that produced the bytes.
  void WriteProgram(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void WriteListing(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  void Report(const c64::Event&) override {}
};

void ListWithNamesAndCodes(benchmark::State& state, const char* name) {
  const std::string file = c64::Pack(LargeListing()).program;
  // The lister and the code writer get the same options.
  constexpr c64::ListOptions kOptions{.withNames = true};
  for (auto _ : state) {
    Discard sink;
    // Lister, code writer and sink are built anew in each iteration, so their setup counts in the
    // measured time.
    c64::Lister lister(file.size(), kOptions);
    // The result of FindChecksum is dereferenced at once, so a name registered below must be one
    // it knows.
    c64::ListCodeWriter codes(*c64::FindChecksum(name), kOptions);
    // Set before Feed so that the hook is in place from the first line on. The lister gets a bare
    // pointer, so the code writer must live until Finish is done.
    lister.SetLineHook(&codes);
    lister.Feed(file, sink);
    lister.Finish(sink);
    benchmark::DoNotOptimize(codes.Table().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
// The second argument labels the case in the report; the third is passed to the function as the
// name.
BENCHMARK_CAPTURE(ListWithNamesAndCodes, 64er, "64er");
BENCHMARK_CAPTURE(ListWithNamesAndCodes, ahoy2, "ahoy2");
BENCHMARK_CAPTURE(ListWithNamesAndCodes, compute, "compute");

void PackWithNamesAndCodes(benchmark::State& state, const char* name) {
  // The input is the generated listing packed and listed back, so the packer reads text in the
  // form List writes. This round trip is not timed.
  const std::string listing = c64::List(c64::Pack(LargeListing()).program).listing;
  for (auto _ : state) {
    Discard sink;
    c64::Packer packer(listing.size(), {.withNames = true});
    // Declared outside the if so that the hook's object lasts through Feed and Finish. With a null
    // name it stays empty and the packer runs without a hook.
    std::optional<c64::PackCodeCheck> check;
    if (name != nullptr) packer.SetLineHook(&check.emplace(*c64::FindChecksum(name), nullptr));
    packer.Feed(listing, sink);
    packer.Finish(sink);
    benchmark::DoNotOptimize(packer.ProgramSize());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(listing.size()));
}
// The baseline without a hook: the gap between it and the three cases below is the cost of the
// codes.
BENCHMARK_CAPTURE(PackWithNamesAndCodes, none, nullptr);
BENCHMARK_CAPTURE(PackWithNamesAndCodes, 64er, "64er");
BENCHMARK_CAPTURE(PackWithNamesAndCodes, ahoy2, "ahoy2");
BENCHMARK_CAPTURE(PackWithNamesAndCodes, compute, "compute");

}  // namespace
