/*
 * Connects the common entry point to BasList by forwarding to baslist::Run.
 */
#include "baslist/driver.h"
#include "ports/process.h"

int c64::ProgramMain(int argc, const char* const* argv, const c64::RunPorts& ports) {
  return baslist::Run(argc, argv, ports);
}
