// The program's entry point on POSIX systems: argv as the shell passed it.
#include "ports/error_numbers.h"
#include "ports/process.h"

int main(int argc, char** argv) {
  // Before anything is opened or written.
  if (!c64::MendStandardStreams()) return c64::kGeneralFailure;
  return c64::ProgramMain(argc, argv);
}
