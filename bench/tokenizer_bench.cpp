// Throughput of the line tokenizer and of the whole per-line conversion.
#include <benchmark/benchmark.h>

#include "bench/listing.h"
#include "core/convert.h"
#include "core/tokenizer.h"

namespace {

void TokenizeRealisticBodies(benchmark::State& state) {
  const std::vector<std::string> bodies = bench::RealisticBodies();
  std::string body;
  for (auto _ : state) {
    for (const std::string& line : bodies) {
      body = line;
      c64::TokenizeBody(body);
      benchmark::DoNotOptimize(body.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bodies.size()));
  state.SetLabel("items are lines");
}
BENCHMARK(TokenizeRealisticBodies);

void ConvertRealisticSourceLines(benchmark::State& state) {
  const std::vector<std::string> bodies = bench::RealisticBodies();
  std::vector<std::string> lines;
  for (const std::string& body : bodies) lines.push_back("100 " + body);
  std::string converted;
  c64::SourceLineConverter converter(false);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      converter.Convert(line, converted);
      benchmark::DoNotOptimize(converted.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
  state.SetLabel("items are lines");
}
BENCHMARK(ConvertRealisticSourceLines);

}  // namespace

BENCHMARK_MAIN();
