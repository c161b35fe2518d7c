// BASPACK's conversion of an arbitrary listing, line by line as the driver
// does it, into a program file in memory, which must parse back: every link is
// the address just after its line, line numbers rise from 1 to 63999, bodies
// are 1 to 250 bytes without 00, and the end marker is last.
#include <cstdlib>
#include <string>

#include "baspack/driver.h"
#include "baspack/program_file.h"
#include "common/files.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

uint16_t WordAt(const std::string& file, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1])
                                                                    << 8);
}

void CheckProgramFile(const std::string& file) {
  if (file.size() < 4 || WordAt(file, 0) != 0x0801) std::abort();
  size_t at = 2;
  uint32_t lastNumber = 0;
  for (;;) {
    if (at + 2 > file.size()) std::abort();
    const uint16_t link = WordAt(file, at);
    if (link == 0) break;
    if (at + 4 > file.size()) std::abort();
    const uint16_t number = WordAt(file, at + 2);
    if (number <= lastNumber || number > 63999) std::abort();
    lastNumber = number;
    const size_t terminator = file.find('\0', at + 4);
    if (terminator == std::string::npos) std::abort();
    const size_t bodyLength = terminator - (at + 4);
    if (bodyLength == 0 || bodyLength > 250) std::abort();
    // The address of a file byte k is 0x07FF + k.
    if (link != 0x07FF + terminator + 1) std::abort();
    at = terminator + 1;
  }
  if (at + 2 != file.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  c64::InputFile input;
  if (input.TrialOpen(fuzzing::ScratchFileWith(data, size)) != 0) std::abort();
  baspack::WriterState state;
  std::string file("\x01\x08", 2);
  std::string line;
  uint64_t bytesConsumed = 0;
  while (baspack::ReadSourceLine(input, line, bytesConsumed)) {
    const baspack::LineOutcome outcome = baspack::EncodeProgramLine(line, state, file);
    if (outcome == baspack::LineOutcome::Skipped && !line.empty()) std::abort();
  }
  if (bytesConsumed > size) std::abort();
  file += std::string(2, '\0');
  CheckProgramFile(file);
  return 0;
}
