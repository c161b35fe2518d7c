// The program's entry point on POSIX systems: argv as the shell passed it.
#include "common/process.h"

int main(int argc, char** argv) {
  return c64::ProgramMain(argc, argv);
}
