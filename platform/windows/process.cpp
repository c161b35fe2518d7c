// The process port on Windows.
#include "ports/process.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/error_numbers.h"
#include "platform/windows/interrupts.h"
#include "platform/windows/process.h"
#include "ports/error_numbers.h"

namespace c64 {

namespace windows {

namespace {

// GetFileType answers FILE_TYPE_UNKNOWN both for a failure and for a valid handle of no known
// type; only the last error, cleared beforehand, tells them apart.
bool IsUsable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  ::SetLastError(NO_ERROR);
  return ::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
}

bool gStartedWithoutOutput = false;  // standard output is the null device, put there

class WindowsProcess final : public ProcessPort {
 public:
  uint16_t WriteToStandardOutput(std::string_view bytes) override {
    // The null device would accept the bytes and lose them silently, so the write fails instead;
    // an empty write still succeeds.
    if (gStartedWithoutOutput && !bytes.empty()) return kGeneralFailure;
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // Each round drops what was really written, so a short write goes on from there: 2.5 GiB takes
    // at least three rounds.
    while (!bytes.empty()) {
      // WriteFile takes at most a DWORD's worth at once.
      const auto chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
      DWORD wrote = 0;
      if (!::WriteFile(output, bytes.data(), chunk, &wrote, nullptr)) {
        return ErrorNumberOf(::GetLastError());
      }
      // A success that moved nothing would otherwise repeat forever.
      if (wrote == 0) return kDiskFull;
      bytes.remove_prefix(wrote);
    }
    return 0;
  }

  void HoldSignals() override { HoldInterrupts(); }
  void ReleaseSignals() override { ReleaseInterrupts(); }
  bool BreakRequested() const override { return windows::BreakRequested(); }
  void ClearBreak() override { windows::ClearBreak(); }
  void SetAbruptEndCleanup(AbruptEndCleanup cleanup) override {
    windows::SetAbruptEndCleanup(cleanup);
  }
};

}  // namespace

bool MendStandardStreams() {
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (IsUsable(::GetStdHandle(which))) continue;
    // Each missing stream gets a handle of its own, left open because it becomes the standard
    // handle.
    const HANDLE null =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Streams already mended stay on the null device.
    if (null == INVALID_HANDLE_VALUE) return false;
    ::SetStdHandle(which, null);
    if (which == STD_OUTPUT_HANDLE) gStartedWithoutOutput = true;
  }
  return true;
}

}  // namespace windows

ProcessPort& SystemProcess() {
  static windows::WindowsProcess process;
  return process;
}

}  // namespace c64
