#include "baspack/driver.h"
#include "ports/process.h"

int c64::ProgramMain(int argc, const char* const* argv) {
  return baspack::Run(argc, argv, c64::SystemPorts());
}
