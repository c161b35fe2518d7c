// The file-system port on Windows: UTF-8 names as wide names, handles as
// file handles, errors as DOS error numbers, the identity of a file as its
// volume serial number and file index, and replacement by MoveFileExW.
#include "ports/file_system.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>

#include "platform/windows/error_numbers.h"
#include "platform/windows/file_system.h"
#include "platform/windows/interrupts.h"
#include "platform/windows/pipe_reader.h"
#include "platform/windows/wide_text.h"
#include "ports/error_numbers.h"

namespace c64::windows {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Attributes a replacement takes over from the file it replaces; read-only
// files are never replaced (CheckWritable refuses them).
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr int kTemporaryTries = 100;
// The most one ReadFile or WriteFile is asked to move.
constexpr size_t kLargestTransfer = size_t{1} << 30;

HANDLE AsHandle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

FileHandle AsFileHandle(HANDLE handle) {
  return reinterpret_cast<FileHandle>(handle);
}

// A dot and a suffix that no other name beside it is likely to have.
std::string UniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%lx-%llx-%x", ::GetCurrentProcessId(),
                static_cast<unsigned long long>(::GetTickCount64()), counter++);
  return suffix;
}

uint16_t LastErrorNumber() {
  return windows::ErrorNumberOf(::GetLastError());
}

uint64_t Combined(DWORD high, DWORD low) {
  return (uint64_t{high} << 32) | low;
}

uint16_t Open(const std::string& name, DWORD access, DWORD flags, FileHandle& handle) {
  const HANDLE opened = ::CreateFileW(windows::WideFromNarrow(name).c_str(), access, kShareAll,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastErrorNumber();
  handle = AsFileHandle(opened);
  return 0;
}

// "\\?\C:\dir\file" as "C:\dir\file", "\\?\UNC\server\share" as "\\server\share".
std::wstring WithoutLongPrefix(std::wstring path) {
  constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kPrefix = L"\\\\?\\";
  if (path.starts_with(kUncPrefix)) return L"\\\\" + path.substr(kUncPrefix.size());
  if (path.starts_with(kPrefix)) return path.substr(kPrefix.size());
  return path;
}

// `target` and `suffix` (which starts with its dot), the name part cut
// where the whole would pass the 255 UTF-16 units a name may have, between
// whole characters.
std::string NameBeside(const std::string& target, const std::string& suffix) {
  constexpr size_t kNameLimit = 255;
  const size_t separator = target.find_last_of("\\/:");
  const size_t leafStart = separator == std::string::npos ? 0 : separator + 1;
  std::wstring leaf = windows::WideFromNarrow(target.substr(leafStart));
  const size_t room = kNameLimit - windows::WideFromNarrow(suffix).size();
  if (leaf.size() <= room) return target + suffix;
  size_t cut = room;
  if (cut > 0 && leaf[cut] >= 0xDC00 && leaf[cut] <= 0xDFFF) --cut;  // not half a pair
  leaf.resize(cut);
  return target.substr(0, leafStart) + windows::NarrowFromWide(leaf) + suffix;
}

// The folder `name` is in: everything before its last separator, or "." for
// a name without one ("C:" alone is the current folder of that drive).
std::string FolderOf(const std::string& name) {
  const size_t separator = name.find_last_of("\\/:");
  if (separator == std::string::npos) return ".";
  if (name[separator] == ':') return name.substr(0, separator + 1) + ".";
  return name.substr(0, separator + 1);
}

// The identity of the folder `name` is in: 0, or the error number.
uint16_t FolderIdentity(const std::string& name, BY_HANDLE_FILE_INFORMATION& info) {
  const HANDLE folder = ::CreateFileW(windows::WideFromNarrow(FolderOf(name)).c_str(), 0, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return LastErrorNumber();
  const bool known = ::GetFileInformationByHandle(folder, &info);
  const uint16_t error = known ? 0 : LastErrorNumber();
  ::CloseHandle(folder);
  return error;
}

// The mutex that stands for the lock of a folder, named after the folder's
// identity so that every name of it (a drive letter, a share, a link) leads
// to one lock. Seen from every session where that is allowed.
HANDLE FolderMutex(const std::string& name, uint16_t& error) {
  BY_HANDLE_FILE_INFORMATION info{};
  error = FolderIdentity(name, info);
  if (error != 0) return nullptr;
  for (const wchar_t* space : {L"Global", L"Local"}) {
    wchar_t mutexName[96];
    std::swprintf(mutexName, std::size(mutexName), L"%ls\\baspack-outputs-%08lx-%08lx%08lx", space,
                  info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    if (const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName)) return mutex;
  }
  error = LastErrorNumber();
  return nullptr;
}

// A rename over a file, or a link to it, is refused while anyone has the file
// open, if only for a moment (another run looking at its status, a virus
// scanner): `move` is tried again for a little while before the refusal
// counts. True when it was made.
template <typename Move>
bool MovedWhenFree(Move move) {
  constexpr int kTries = 40;
  constexpr DWORD kPauseMilliseconds = 10;
  for (int tried = 1;; ++tried) {
    if (move()) return true;
    const DWORD error = ::GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || tried == kTries) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(kPauseMilliseconds);
  }
}

class WindowsFileSystem final : public FileSystem {
 public:
  uint16_t OpenForReading(const std::string& name, FileHandle& handle) override {
    return Open(name, GENERIC_READ, FILE_ATTRIBUTE_NORMAL, handle);
  }

  uint16_t OpenForWriting(const std::string& name, FileHandle& handle) override {
    return Open(name, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, handle);
  }

  uint16_t Status(FileHandle handle, FileStatus& status) override {
    status = {};
    ::SetLastError(NO_ERROR);
    switch (::GetFileType(AsHandle(handle))) {
      case FILE_TYPE_CHAR:
        status.kind = FileKind::Device;
        return 0;
      case FILE_TYPE_PIPE:
        status.kind = FileKind::Fifo;
        return 0;
      case FILE_TYPE_DISK:
        break;
      default:
        if (::GetLastError() != NO_ERROR) return LastErrorNumber();
        status.kind = FileKind::Other;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(AsHandle(handle), &info)) return LastErrorNumber();
    const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.kind = directory ? FileKind::Directory : FileKind::Regular;
    status.size = directory ? 0 : Combined(info.nFileSizeHigh, info.nFileSizeLow);
    status.identity = {info.dwVolumeSerialNumber,
                       Combined(info.nFileIndexHigh, info.nFileIndexLow)};
    status.permissions = info.dwFileAttributes;
    return 0;
  }

  uint16_t StatusOfName(const std::string& name, FileStatus& status) override {
    // No access asked: folders and files in use open as well.
    FileHandle handle = kNoFile;
    if (const uint16_t error = Open(name, 0, FILE_FLAG_BACKUP_SEMANTICS, handle)) return error;
    const uint16_t error = Status(handle, status);
    ::CloseHandle(AsHandle(handle));
    return error;
  }

  std::string ReplacementTarget(const std::string& name) override {
    const std::wstring wide = windows::WideFromNarrow(name);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      return name;
    }
    // A link: the file it finally leads to, when that exists.
    const HANDLE target = ::CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return name;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          ::GetFinalPathNameByHandleW(target, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length == 0) {
        path.clear();
        break;
      }
      if (length < path.size()) {
        path.resize(length);
        break;
      }
      path.resize(length);
    }
    ::CloseHandle(target);
    return path.empty() ? name : windows::NarrowFromWide(WithoutLongPrefix(path));
  }

  uint16_t CheckWritable(const std::string& name) override {
    const std::wstring wide = windows::WideFromNarrow(name);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorNumber();
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return kAccessDenied;
    // Opened for writing as it is, nothing truncated, and closed at once.
    const HANDLE probe = ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return LastErrorNumber();
    ::CloseHandle(probe);
    return 0;
  }

  uint16_t CreateTemporaryBeside(const std::string& target,
                                 const std::optional<uint32_t>& permissions,
                                 std::string& temporaryName, FileHandle& handle) override {
    DWORD attributes = permissions ? (*permissions & kKeptAttributes) : 0;
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
      const std::string name = NameBeside(target, UniqueSuffix());
      // Shared for deletion: the control handler removes it while it is open.
      const HANDLE created = ::CreateFileW(windows::WideFromNarrow(name).c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                           attributes, nullptr);
      if (created != INVALID_HANDLE_VALUE) {
        temporaryName = name;
        handle = AsFileHandle(created);
        return 0;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        return windows::ErrorNumberOf(error);
      }
    }
    return kGeneralFailure;
  }

  uint16_t Read(FileHandle handle, char* bytes, size_t capacity, size_t& got) override {
    got = 0;
    if (::GetFileType(AsHandle(handle)) == FILE_TYPE_PIPE)
      return ReadPipe(handle, bytes, capacity, got);
    DWORD read = 0;
    if (!::ReadFile(AsHandle(handle), bytes,
                    static_cast<DWORD>(std::min(capacity, kLargestTransfer)), &read, nullptr)) {
      const DWORD error = ::GetLastError();
      // The writer of a pipe has gone: the end of the input.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
      return windows::ErrorNumberOf(error);
    }
    got = read;
    return 0;
  }

  uint16_t Write(FileHandle handle, const char* bytes, size_t count, size_t& wrote) override {
    wrote = 0;
    DWORD written = 0;
    if (!::WriteFile(AsHandle(handle), bytes, static_cast<DWORD>(std::min(count, kLargestTransfer)),
                     &written, nullptr)) {
      return LastErrorNumber();
    }
    wrote = written;
    return 0;
  }

  uint16_t Close(FileHandle handle) override {
    if (const auto reader = pipeReaders_.find(handle); reader != pipeReaders_.end()) {
      const bool waiting = reader->second->Waiting();
      pipeReaders_.erase(reader);
      if (waiting) return 0;  // the handle goes with the process
    }
    return ::CloseHandle(AsHandle(handle)) ? 0 : LastErrorNumber();
  }

  uint16_t Truncate(FileHandle handle, uint64_t size) override {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(AsHandle(handle), position, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(AsHandle(handle))) {
      return LastErrorNumber();
    }
    return 0;
  }

  uint16_t Replace(const std::string& from, const std::string& to) override {
    const std::wstring source = windows::WideFromNarrow(from);
    const std::wstring target = windows::WideFromNarrow(to);
    const bool moved = MovedWhenFree([&] {
      return ::MoveFileExW(source.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    });
    return moved ? 0 : LastErrorNumber();
  }

  uint16_t LinkBeside(const std::string& name, std::string& linkName) override {
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
      const std::string candidate = NameBeside(name, UniqueSuffix());
      if (::CreateHardLinkW(windows::WideFromNarrow(candidate).c_str(),
                            windows::WideFromNarrow(name).c_str(), nullptr)) {
        linkName = candidate;
        return 0;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        return windows::ErrorNumberOf(error);
      }
    }
    return kGeneralFailure;
  }

  uint16_t RenameBeside(const std::string& name, std::string& newName) override {
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
      const std::string candidate = NameBeside(name, UniqueSuffix());
      // Without MOVEFILE_REPLACE_EXISTING a name that is taken is refused.
      if (::MoveFileExW(windows::WideFromNarrow(name).c_str(),
                        windows::WideFromNarrow(candidate).c_str(), MOVEFILE_WRITE_THROUGH)) {
        newName = candidate;
        return 0;
      }
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
        return windows::ErrorNumberOf(error);
      }
    }
    return kGeneralFailure;
  }

  uint16_t Remove(const std::string& name) override {
    return ::DeleteFileW(windows::WideFromNarrow(name).c_str()) ? 0 : LastErrorNumber();
  }

  uint16_t Sync(FileHandle handle) override {
    return ::FlushFileBuffers(AsHandle(handle)) ? 0 : LastErrorNumber();
  }

  // The renames are written through (MOVEFILE_WRITE_THROUGH): a folder has
  // nothing more to sync.
  uint16_t SyncFolderOf(const std::string&) override { return 0; }

  uint16_t LockFolderOf(const std::string& name, FileHandle& lock,
                        std::optional<std::chrono::milliseconds> patience) override {
    uint16_t error = 0;
    const HANDLE mutex = FolderMutex(name, error);
    if (mutex == nullptr) return error;
    // Without the break key's handler (no console yet) there is no event.
    const HANDLE waits[] = {mutex, windows::BreakEvent()};
    const DWORD wait = patience ? static_cast<DWORD>(patience->count()) : INFINITE;
    const DWORD woken = ::WaitForMultipleObjects(waits[1] != nullptr ? 2 : 1, waits, FALSE, wait);
    // An abandoned mutex (a run that ended without giving it back) is ours.
    if (woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED_0) {
      lock = AsFileHandle(mutex);
      return 0;
    }
    ::CloseHandle(mutex);
    if (woken == WAIT_TIMEOUT) return kStillLocked;
    return woken == WAIT_OBJECT_0 + 1 ? kInterrupted : LastErrorNumber();
  }

  uint16_t PlaceOf(const std::string& name, NamePlace& place) override {
    const size_t separator = name.find_last_of("\\/:");
    place.folder = FolderOf(name);
    place.leaf = separator == std::string::npos ? name : name.substr(separator + 1);
    BY_HANDLE_FILE_INFORMATION info{};
    if (const uint16_t error = FolderIdentity(name, info); error != 0) return error;
    place.folderIdentity = {info.dwVolumeSerialNumber,
                            Combined(info.nFileIndexHigh, info.nFileIndexLow)};
    return 0;
  }

  void Unlock(FileHandle lock) override {
    if (lock == kNoFile) return;
    ::ReleaseMutex(AsHandle(lock));
    ::CloseHandle(AsHandle(lock));
  }

 private:
  // A pipe is read where the break key can end the wait for its writer.
  uint16_t ReadPipe(FileHandle handle, char* bytes, size_t capacity, size_t& got) {
    auto& reader = pipeReaders_[handle];
    if (!reader) reader = std::make_unique<windows::PipeReader>(AsHandle(handle));
    DWORD error = 0;
    if (reader->Read(bytes, capacity, INFINITE, got, error) != windows::PipeReader::Outcome::Read) {
      return kInterrupted;
    }
    // The writer has gone: the end of the input.
    if (error == ERROR_BROKEN_PIPE) return 0;
    return error == 0 ? 0 : windows::ErrorNumberOf(error);
  }

  std::map<FileHandle, std::unique_ptr<windows::PipeReader>> pipeReaders_;
};

}  // namespace

void RemoveFileFromSignal(const char* name) noexcept {
  // Names of temporaries are short; a longer one could not have been created
  // without the long-path prefix anyway.
  wchar_t wide[4096];
  if (WideFromNarrowInto(name, wide, std::size(wide))) ::DeleteFileW(wide);
}

}  // namespace c64::windows

namespace c64 {

FileSystem& SystemFileSystem() {
  static windows::WindowsFileSystem fileSystem;
  return fileSystem;
}

}  // namespace c64
