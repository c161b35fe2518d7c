// Throughput of listing a large program file line by line.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "baslist/line_decoder.h"
#include "baspack/driver.h"
#include "baspack/program_file.h"
#include "bench/listing.h"

namespace {

// The realistic listing packed into a program file of about 63 KB.
std::string LargeProgramFile() {
  baspack::WriterState state;
  // The load address is put in by hand because EncodeProgramLine appends only lines; it matches
  // the state's initial address.
  std::string file("\x01\x08", 2);
  std::string line;
  size_t number = 1;
  for (;; ++number) {
    const std::vector<std::string> bodies = bench::RealisticBodies();
    baspack::ConvertSourceLine(std::to_string(number) + " " + bodies[number % bodies.size()], line);
    // The loop's only exit: each accepted line raises the address, so at the latest the 0xFFFF
    // limit refuses one. A refused line appends nothing, which leaves the file ending on a whole
    // line.
    if (baspack::EncodeProgramLine(line, state, file) != baspack::LineOutcome::Accepted) break;
  }
  return file + std::string(2, '\0');
}

void ListLargeProgram(benchmark::State& state) {
  char path[] = "/tmp/decoder-bench-XXXXXX";
  // Fills in the X characters of the path, so it must be a writable array.
  const int fd = ::mkstemp(path);
  const std::string file = LargeProgramFile();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // loop opens it.
  std::ofstream(path, std::ios::binary)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  int64_t lines = 0;
  std::string line;
  for (auto _ : state) {
    c64::InputFile input;
    input.Open(path);
    // The two reads pass over the load address, so that decoding starts at the first line.
    input.ReadByte();
    input.ReadByte();
    while (baslist::ReadProgramLine(input, line)) {
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
  }
  ::close(fd);
  ::unlink(path);
  // The count already spans all iterations; the byte total has to be multiplied.
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
  state.SetLabel("items are lines");
}
BENCHMARK(ListLargeProgram);

}  // namespace
