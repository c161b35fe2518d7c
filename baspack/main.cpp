/*
 * Hands the arguments and ports to baspack::Run and returns its result.
 */
#include "baspack/driver.h"
#include "ports/process.h"

int c64::ProgramMain(int argc, const char* const* argv, const c64::RunPorts& ports) {
  return baspack::Run(argc, argv, ports);
}
