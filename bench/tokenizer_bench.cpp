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

// Every line with control codes in a string, once as the bytes themselves and
// once by name with -c: the same program, so the difference is the names' cost.
void ConvertLinesWithControlCodes(benchmark::State& state, std::string_view codes, bool withNames) {
  const std::vector<std::string> bodies = bench::RealisticBodies();
  std::vector<std::string> lines;
  for (const std::string& body : bodies) {
    lines.push_back("100 " + body + ":?\"" + std::string(codes) + "ready\"");
  }
  std::string converted;
  c64::SourceLineConverter converter(withNames);
  for (auto _ : state) {
    for (const std::string& line : lines) {
      converter.Convert(line, converted);
      benchmark::DoNotOptimize(converted.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
  state.SetLabel("items are lines");
}
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, AsBytes, "\x93\x11\x11\x05", false);
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, ByName, "{clr}{2 down}{wht}", true);
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, ByNameWithoutTheOption, "{clr}{2 down}{wht}",
                  false);
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, OneName, "{clr}", true);
BENCHMARK_CAPTURE(ConvertLinesWithControlCodes, OneNameWithoutTheOption, "{clr}", false);

}  // namespace

BENCHMARK_MAIN();
