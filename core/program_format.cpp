#include "core/program_format.h"

namespace c64 {

ProgramStart CheckProgramStart(std::string_view firstBytes) {
  if (!firstBytes.empty() && static_cast<uint8_t>(firstBytes[0]) != kLoadAddressLow) {
    return ProgramStart::NotAProgram;
  }
  if (firstBytes.size() < 2) return ProgramStart::NeedMore;
  return static_cast<uint8_t>(firstBytes[1]) == kLoadAddressHigh ? ProgramStart::Program
                                                                 : ProgramStart::NotAProgram;
}

}  // namespace c64
