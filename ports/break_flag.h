// The break key's flag, which the platform's signal or console-control
// handler sets and the console and the files act on.
#pragma once

#include <atomic>

namespace c64 {

// Lock-free, so that a signal handler may set it, and atomic, as the Windows
// console's handler sets it from a thread of its own. A file operation that a
// signal interrupted while it waited (on a pipe, say) ends the run with the
// break key when the flag is set, so that Ctrl-C is never left waiting.
inline std::atomic<bool> gBreakRequested = false;
static_assert(std::atomic<bool>::is_always_lock_free);

inline void RequestBreak() {  // async-signal-safe
  gBreakRequested.store(true);
}
inline bool BreakRequested() {
  return gBreakRequested.load();
}
inline void ClearBreak() {
  gBreakRequested.store(false);
}

}  // namespace c64
