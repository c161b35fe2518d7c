#include "baspack/driver.h"

int main(int argc, char** argv) {
  return baspack::Run(argc, argv);
}
