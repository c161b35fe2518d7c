#include "platform/windows/interrupts.h"

#include <atomic>

#include "platform/windows/file_system.h"
#include "ports/error_numbers.h"
#include "ports/process.h"

namespace c64::windows {

// Set from the main thread, read by the console's control handler.
std::atomic<AbruptEndCleanup> gAbruptEndCleanup{nullptr};

namespace {

HANDLE gBreakEvent = nullptr;
// Atomic, as the console's control handler sets it from a thread of its own.
std::atomic<bool> gBreakRequested{false};
std::atomic<void (*)()> gRestoreConsole{nullptr};
SRWLOCK gHold = SRWLOCK_INIT;

// `waitForHold`: outputs being put in place by the main thread are put in
// place whole first. A crash of the main thread itself cannot wait for that.
void EndAbruptly(bool waitForHold) {
  if (const auto restore = gRestoreConsole.load()) restore();
  if (waitForHold) {
    ::AcquireSRWLockExclusive(&gHold);
  } else {
    ::TryAcquireSRWLockExclusive(&gHold);
  }
  if (const AbruptEndCleanup cleanup = gAbruptEndCleanup.load()) cleanup(&RemoveFileFromSignal);
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      RequestBreak();
      ::SetEvent(gBreakEvent);
      return TRUE;
    default:
      // The window closes, or the session ends: the system ends the process
      // once the handler returns.
      EndAbruptly(true);
      return FALSE;
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  EndAbruptly(false);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void CatchInterrupts(void (*restoreConsole)()) {
  gRestoreConsole = restoreConsole;
  if (gBreakEvent != nullptr) return;
  gBreakEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnControl, TRUE);
  ::SetUnhandledExceptionFilter(OnCrash);
}

HANDLE BreakEvent() {
  return gBreakEvent;
}

void RequestBreak() {
  gBreakRequested.store(true);
}

bool BreakRequested() {
  return gBreakRequested.load();
}

void ClearBreak() {
  gBreakRequested.store(false);
}

void HoldInterrupts() {
  ::AcquireSRWLockExclusive(&gHold);
}

void ReleaseInterrupts() {
  ::ReleaseSRWLockExclusive(&gHold);
}

void SetAbruptEndCleanup(AbruptEndCleanup cleanup) {
  gAbruptEndCleanup.store(cleanup);
}

}  // namespace c64::windows
