// Reads of a pipe that the break key can end. A read that waits on a pipe
// cannot be ended from the console's control handler everywhere (wine can
// neither cancel it nor look into the pipe), so the read runs on a thread of
// its own and the caller waits for it or for the break key.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace c64::windows {

class PipeReader {
 public:
  explicit PipeReader(HANDLE pipe);
  // A read still waiting is left to finish, or to the end of the process.
  ~PipeReader();
  PipeReader(const PipeReader&) = delete;
  PipeReader& operator=(const PipeReader&) = delete;

  enum class Outcome : uint8_t { Read, BreakKey, TimedOut };
  // Reads at most `capacity` bytes, waiting at most `milliseconds` (INFINITE:
  // no limit). After Read, `got` is 0 at the end of the pipe and `error` is
  // the Windows error of a failed read (0 for none). After BreakKey or
  // TimedOut the read goes on, and the next Read takes its bytes.
  Outcome Read(char* bytes, size_t capacity, DWORD milliseconds, size_t& got, DWORD& error);

  // Whether a read is still waiting on the pipe: its handle must then stay
  // open, since closing it could wait for that read.
  bool Waiting();

 private:
  struct Shared;
  static DWORD WINAPI Run(void* shared);
  static bool StopAsked(Shared& shared);

  Shared* shared_;
  HANDLE thread_ = nullptr;
};

}  // namespace c64::windows
