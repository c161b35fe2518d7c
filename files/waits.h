// The file operations that may wait (an open of a FIFO, a read from a pipe,
// a folder's lock), and the break key while they wait: what the files and
// the putting in place share.
#pragma once

#include <cstdint>

#include "files/files.h"
#include "ports/file_system.h"
#include "stop/stop.h"

namespace c64 {

// Ctrl-C while a file operation waits (on a pipe, a FIFO, a slow device)
// ends the run; any other signal lets the operation go on. Asked before each
// call that may wait as well, so that a Ctrl-C that came just before it is
// not left waiting.
inline void LeaveOnBreak(const FilePorts& ports) {
  if (ports.process.BreakRequested()) throw BreakKey{};
}

// The port's `call`, which may wait, again for as long as another signal
// interrupts it; the ports' `beforeWaiting` first.
template <typename Call>
uint16_t UntilNotInterrupted(const FilePorts& ports, Call call) {
  if (ports.beforeWaiting) ports.beforeWaiting();
  uint16_t error;
  do {
    LeaveOnBreak(ports);
  } while ((error = call()) == kInterrupted);
  return error;
}

}  // namespace c64
