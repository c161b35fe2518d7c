// The program's entry point on POSIX systems: argv as the shell passed it.
#include "ports/process.h"

int main(int argc, char** argv) {
  c64::MendStandardStreams();  // before anything is opened or written
  return c64::ProgramMain(argc, argv);
}
