// A file system that does what another one does, except that one chosen
// operation fails with a chosen error number (or is interrupted a number of
// times first), and that it notes every replacement it makes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ports/file_system.h"
#include "stop/stop.h"

namespace testing_support {

enum class FileOperation {
  None,
  OpenForReading,
  OpenForWriting,
  StatusOfName,
  CheckWritable,
  CreateTemporaryBeside,
  Read,
  Write,
  Close,
  Replace,
  LinkBeside,
  Sync,
};

class FailingFileSystem final : public c64::FileSystem {
 public:
  // Does what `underlying` does, but for the failures chosen below.
  explicit FailingFileSystem(c64::FileSystem& underlying) : system_(underlying) {}

  FileOperation failing = FileOperation::None;
  uint16_t errorNumber = 0;    // what the failing operation gives; kInterrupted allowed
  int callsBeforeFailing = 0;  // calls of the operation that work before it fails
  int failures = 1 << 30;      // how many calls fail before it works again
  bool writesNothing = false;  // Write reports 0 bytes and no error
  bool refusesLinks = false;   // LinkBeside gives 5, whatever else fails
  std::vector<std::pair<std::string, std::string>> replaced;  // from, to
  // What was asked of the system to bring outputs safely in place, in order:
  // "sync NAME" and "close NAME" (NAME the file that a temporary replaces),
  // "lock", "rename to NAME", "unlock", "sync folder of NAME".
  std::vector<std::string> placing;

  uint16_t OpenForReading(const std::string& name, c64::FileHandle& handle) override {
    if (Fails(FileOperation::OpenForReading)) return errorNumber;
    return system_.OpenForReading(name, handle);
  }
  uint16_t OpenForWriting(const std::string& name, c64::FileHandle& handle) override {
    if (Fails(FileOperation::OpenForWriting)) return errorNumber;
    return system_.OpenForWriting(name, handle);
  }
  uint16_t Status(c64::FileHandle handle, c64::FileStatus& status) override {
    return system_.Status(handle, status);
  }
  uint16_t StatusOfName(const std::string& name, c64::FileStatus& status) override {
    if (Fails(FileOperation::StatusOfName)) return errorNumber;
    return system_.StatusOfName(name, status);
  }
  std::string ReplacementTarget(const std::string& name) override {
    return system_.ReplacementTarget(name);
  }
  uint16_t CheckWritable(const std::string& name) override {
    if (Fails(FileOperation::CheckWritable)) return errorNumber;
    return system_.CheckWritable(name);
  }
  uint16_t CreateTemporaryBeside(const std::string& target,
                                 const std::optional<uint32_t>& permissions,
                                 std::string& temporaryName, c64::FileHandle& handle) override {
    if (Fails(FileOperation::CreateTemporaryBeside)) return errorNumber;
    const uint16_t error =
        system_.CreateTemporaryBeside(target, permissions, temporaryName, handle);
    if (error == 0) temporaries_.emplace_back(handle, target);
    return error;
  }
  uint16_t Read(c64::FileHandle handle, char* bytes, size_t capacity, size_t& got) override {
    if (Fails(FileOperation::Read)) return errorNumber;
    return system_.Read(handle, bytes, capacity, got);
  }
  uint16_t Write(c64::FileHandle handle, const char* bytes, size_t count, size_t& wrote) override {
    if (writesNothing) {
      wrote = 0;
      return 0;
    }
    if (Fails(FileOperation::Write)) return errorNumber;
    return system_.Write(handle, bytes, count, wrote);
  }
  uint16_t Close(c64::FileHandle handle) override {
    if (const std::string* target = TargetOf(handle)) placing.push_back("close " + *target);
    ForgetHandle(handle);
    const uint16_t closed = system_.Close(handle);
    return Fails(FileOperation::Close) ? errorNumber : closed;
  }
  uint16_t Truncate(c64::FileHandle handle, uint64_t size) override {
    return system_.Truncate(handle, size);
  }
  uint16_t Replace(const std::string& from, const std::string& to) override {
    if (Fails(FileOperation::Replace)) return errorNumber;
    replaced.emplace_back(from, to);
    placing.push_back("rename to " + to);
    return system_.Replace(from, to);
  }
  uint16_t LinkBeside(const std::string& name, std::string& linkName) override {
    if (refusesLinks) return c64::kAccessDenied;
    if (Fails(FileOperation::LinkBeside)) return errorNumber;
    return system_.LinkBeside(name, linkName);
  }
  uint16_t RenameBeside(const std::string& name, std::string& newName) override {
    return system_.RenameBeside(name, newName);
  }
  uint16_t Remove(const std::string& name) override { return system_.Remove(name); }
  uint16_t Sync(c64::FileHandle handle) override {
    if (const std::string* target = TargetOf(handle)) placing.push_back("sync " + *target);
    if (Fails(FileOperation::Sync)) return errorNumber;
    return system_.Sync(handle);
  }
  uint16_t SyncFolderOf(const std::string& name) override {
    placing.push_back("sync folder of " + name);
    return system_.SyncFolderOf(name);
  }
  uint16_t PlaceOf(const std::string& name, c64::NamePlace& place) override {
    return system_.PlaceOf(name, place);
  }
  uint16_t LockFolderOf(const std::string& name, c64::FileHandle& lock,
                        std::optional<std::chrono::milliseconds> patience) override {
    placing.push_back("lock");
    return system_.LockFolderOf(name, lock, patience);
  }
  void Unlock(c64::FileHandle lock) override {
    placing.push_back("unlock");
    system_.Unlock(lock);
  }

 private:
  bool Fails(FileOperation operation) {
    if (operation != failing) return false;
    if (callsBeforeFailing > 0) {
      --callsBeforeFailing;
      return false;
    }
    if (failures <= 0) return false;
    --failures;
    return true;
  }

  const std::string* TargetOf(c64::FileHandle handle) const {
    for (const auto& [open, target] : temporaries_) {
      if (open == handle) return &target;
    }
    return nullptr;
  }
  void ForgetHandle(c64::FileHandle handle) {
    std::erase_if(temporaries_, [&](const auto& entry) { return entry.first == handle; });
  }

  c64::FileSystem& system_;
  std::vector<std::pair<c64::FileHandle, std::string>> temporaries_;  // open temporaries' targets
};

}  // namespace testing_support
