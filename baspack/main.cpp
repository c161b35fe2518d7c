#include "baspack/driver.h"
#include "common/process.h"

int c64::ProgramMain(int argc, const char* const* argv) {
  return baspack::Run(argc, argv);
}
