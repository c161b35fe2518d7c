// The error number of the stop that `operation` raises; 0 when it ends
// normally.
#pragma once

#include <cstdint>
#include <functional>

#include "stop/stop.h"

namespace testing_support {

inline uint16_t StopNumberOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const c64::Stop& stop) {
    return stop.errorNumber;
  }
  return 0;
}

}  // namespace testing_support
