// The program's entry point on POSIX systems: argv as the shell passed it,
// and the system's ports.
#include "platform/posix/process.h"
#include "ports/error_numbers.h"
#include "ports/run_ports.h"

int main(int argc, char** argv) {
  // Before anything is opened or written.
  if (!c64::posix::MendStandardStreams()) return c64::kGeneralFailure;
  const c64::RunPorts ports{c64::SystemFileSystem(), c64::SystemProcess(), &c64::OpenTerminalPort};
  return c64::ProgramMain(argc, argv, ports);
}
