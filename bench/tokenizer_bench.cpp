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

// The whole per-line conversion of the realistic bodies as line 100, each
// followed by `after`.
void ConvertLines(benchmark::State& state, const std::string& after, bool withNames) {
  std::vector<std::string> lines;
  for (const std::string& body : bench::RealisticBodies()) lines.push_back("100 " + body + after);
  std::string converted;
  c64::SourceLineConverter converter(c64::PackOptions{.withNames = withNames});
  for (auto _ : state) {
    for (const std::string& line : lines) {
      converter.Convert(line, converted);
      benchmark::DoNotOptimize(converted.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
  state.SetLabel("items are lines");
}

void ConvertRealisticSourceLines(benchmark::State& state) {
  ConvertLines(state, "", false);
}
BENCHMARK(ConvertRealisticSourceLines);

// Every line with control codes in a string, once as the bytes themselves and
// once by name with -c: the same program, so the difference is the names' cost.
void ConvertLinesWithControlCodes(benchmark::State& state, std::string_view codes, bool withNames) {
  ConvertLines(state, ":?\"" + std::string(codes) + "ready\"", withNames);
}
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, AsBytes, "\x93\x11\x11\x05", false);
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, ByName, "{clr}{2 down}{wht}", true);
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, ByNameWithoutTheOption, "{clr}{2 down}{wht}",
                  false);
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, OneName, "{clr}", true);
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, OneNameWithoutTheOption, "{clr}", false);

}  // namespace

BENCHMARK_MAIN();
