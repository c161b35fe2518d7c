#include "platform/windows/pipe_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/windows/interrupts.h"

namespace c64::windows {

// What the reading thread and the owner share. The owner hands it to the
// thread when it goes while a read waits; the thread then frees it.
struct PipeReader::Shared {
  HANDLE pipe;
  HANDLE request = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SRWLOCK lock = SRWLOCK_INIT;
  std::vector<char> buffer = std::vector<char>(64 * 1024);
  size_t asked = 0;
  // Bytes read and not yet taken, from `taken` up to `got`.
  DWORD got = 0;
  size_t taken = 0;
  DWORD error = 0;
  bool reading = false;  // a read was asked for and has not ended
  bool ended = false;    // it ended, and Read has not seen it yet
  bool quit = false;
  bool abandoned = false;

  explicit Shared(HANDLE handle) : pipe(handle) {}
  ~Shared() {
    ::CloseHandle(request);
    ::CloseHandle(done);
  }
};

PipeReader::PipeReader(HANDLE pipe) : shared_(new Shared(pipe)) {
  thread_ = ::CreateThread(nullptr, 0, Run, shared_, 0, nullptr);
}

PipeReader::~PipeReader() {
  ::AcquireSRWLockExclusive(&shared_->lock);
  if (shared_->reading) {
    shared_->abandoned = true;
    ::ReleaseSRWLockExclusive(&shared_->lock);
  } else {
    shared_->quit = true;
    ::ReleaseSRWLockExclusive(&shared_->lock);
    ::SetEvent(shared_->request);
    ::WaitForSingleObject(thread_, INFINITE);
    delete shared_;
  }
  ::CloseHandle(thread_);
}

namespace {

constexpr DWORD kNoDataRetryMilliseconds = 10;

}  // namespace

bool PipeReader::StopAsked(Shared& shared) {
  ::AcquireSRWLockExclusive(&shared.lock);
  const bool stop = shared.quit || shared.abandoned;
  ::ReleaseSRWLockExclusive(&shared.lock);
  return stop;
}

DWORD WINAPI PipeReader::Run(void* argument) {
  auto* shared = static_cast<Shared*>(argument);
  for (;;) {
    ::WaitForSingleObject(shared->request, INFINITE);
    ::AcquireSRWLockExclusive(&shared->lock);
    const bool quit = shared->quit;
    const size_t asked = shared->asked;
    ::ReleaseSRWLockExclusive(&shared->lock);
    if (quit) return 0;
    DWORD got = 0;
    DWORD error = 0;
    // A pipe in non-blocking mode (PIPE_NOWAIT) answers "no data" while its
    // writer has sent nothing yet: that is no end, so the read asks again.
    while ((error = ::ReadFile(shared->pipe, shared->buffer.data(), static_cast<DWORD>(asked), &got,
                               nullptr)
                        ? 0
                        : ::GetLastError()) == ERROR_NO_DATA &&
           !StopAsked(*shared)) {
      ::Sleep(kNoDataRetryMilliseconds);
    }
    ::AcquireSRWLockExclusive(&shared->lock);
    shared->reading = false;
    if (shared->abandoned) {
      ::ReleaseSRWLockExclusive(&shared->lock);
      delete shared;
      return 0;
    }
    shared->got = got;
    shared->taken = 0;
    shared->error = error;
    shared->ended = true;
    ::ReleaseSRWLockExclusive(&shared->lock);
    ::SetEvent(shared->done);
  }
}

PipeReader::Outcome PipeReader::Read(char* bytes, size_t capacity, DWORD milliseconds, size_t& got,
                                     DWORD& error) {
  got = 0;
  error = 0;
  Shared& shared = *shared_;
  ::AcquireSRWLockExclusive(&shared.lock);
  const bool leftOver = shared.taken < shared.got;
  const bool start = !leftOver && !shared.reading && !shared.ended;
  if (start) {
    shared.asked = std::min(capacity, shared.buffer.size());
    shared.reading = true;
  }
  ::ReleaseSRWLockExclusive(&shared.lock);
  if (start) {
    // With no read pending, a signal left on `done` is from a read already
    // taken (its bytes were still there when asked for): not this read's end.
    ::ResetEvent(shared.done);
    ::SetEvent(shared.request);
  }

  if (!leftOver) {
    const HANDLE waits[] = {shared.done, BreakEvent()};
    const DWORD ready =
        ::WaitForMultipleObjects(BreakEvent() != nullptr ? 2 : 1, waits, FALSE, milliseconds);
    if (ready == WAIT_OBJECT_0 + 1) {
      ::ResetEvent(waits[1]);
      return Outcome::BreakKey;
    }
    if (ready != WAIT_OBJECT_0) return Outcome::TimedOut;
  }
  ::AcquireSRWLockExclusive(&shared.lock);
  shared.ended = false;
  error = shared.error;
  got = std::min<size_t>(capacity, shared.got - shared.taken);
  std::memcpy(bytes, shared.buffer.data() + shared.taken, got);
  shared.taken += got;
  ::ReleaseSRWLockExclusive(&shared.lock);
  return Outcome::Read;
}

bool PipeReader::Waiting() {
  ::AcquireSRWLockExclusive(&shared_->lock);
  const bool reading = shared_->reading;
  ::ReleaseSRWLockExclusive(&shared_->lock);
  return reading;
}

}  // namespace c64::windows
