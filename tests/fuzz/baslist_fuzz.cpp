// BasList's reading of an arbitrary program file: it lists lines until the
// end marker, or ends in the stop with 100, and nothing else.
#include <cstdlib>
#include <string>

#include "baslist/line_decoder.h"
#include "common/files.h"
#include "common/stop.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  c64::InputFile input;
  if (input.TrialOpen(fuzzing::ScratchFileWith(data, size)) != 0) std::abort();
  try {
    if (input.ReadByte() != 0x01 || input.ReadByte() != 0x08) return 0;
    std::string line;
    while (baslist::ReadProgramLine(input, line)) {
      if (input.Position() > size) std::abort();
    }
  } catch (const c64::Stop& stop) {
    if (stop.errorNumber != c64::kReadPastEnd) std::abort();
  }
  return 0;
}
