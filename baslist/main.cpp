#include "baslist/driver.h"

int main(int argc, char** argv) {
  return baslist::Run(argc, argv);
}
