// A file system that does what another one does, except that calls fail
// where told: one chosen operation with a chosen error number (or
// interrupted a number of times first), or, by the countdown, the N-th call
// of any operation. It notes every replacement it makes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ports/file_system.h"
#include "stop/stop.h"

namespace testing_support {

// Every call of the port but Unlock, which cannot fail.
enum class FileOperation {
  None,
  OpenForReading,
  OpenForWriting,
  Status,
  StatusOfName,
  ReplacementTarget,
  PlaceOf,
  CheckWritable,
  CreateTemporaryBeside,
  Read,
  Write,
  Close,
  Truncate,
  Replace,
  LinkBeside,
  RenameBeside,
  Remove,
  Sync,
  SyncFolderOf,
  LockFolderOf,
};

// How a failing call fails: it does nothing and gives the error number, but
// for two that cannot do nothing. Close closes the file all the same (a
// descriptor is gone whatever close says), and ReplacementTarget, which
// gives no error, gives the name as it came, as the systems' do when a link
// cannot be read.
class FailingFileSystem final : public c64::FileSystem {
 public:
  // Does what `underlying` does, but for the failures chosen below.
  explicit FailingFileSystem(c64::FileSystem& underlying) : system_(underlying) {}

  FileOperation failing = FileOperation::None;
  uint16_t errorNumber = 0;    // what a failing call gives; kInterrupted allowed
  int callsBeforeFailing = 0;  // calls of the operation that work before it fails
  int failures = 1 << 30;      // how many calls fail before it works again
  bool writesNothing = false;  // Write reports 0 bytes and no error
  bool refusesLinks = false;   // LinkBeside gives 5, whatever else fails

  // The countdown: the failingCall-th call counted (from 1) fails, whatever
  // its operation; 0 for none. Every call but Unlock's counts.
  int failingCall = 0;
  int calls = 0;  // the calls counted so far
  // The call that the countdown failed, and the name it was given (empty
  // for a call on a handle).
  FileOperation failed = FileOperation::None;
  std::string failedName;

  std::vector<std::pair<std::string, std::string>> replaced;  // from, to
  // What was asked of the system to bring outputs safely in place, in order:
  // "sync NAME" and "close NAME" (NAME the file that a temporary replaces),
  // "lock", "rename to NAME", "unlock", "sync folder of NAME".
  std::vector<std::string> placing;

  uint16_t OpenForReading(const std::string& name, c64::FileHandle& handle) override {
    if (Fails(FileOperation::OpenForReading, name)) return errorNumber;
    return system_.OpenForReading(name, handle);
  }
  uint16_t OpenForWriting(const std::string& name, c64::FileHandle& handle) override {
    if (Fails(FileOperation::OpenForWriting, name)) return errorNumber;
    return system_.OpenForWriting(name, handle);
  }
  uint16_t Status(c64::FileHandle handle, c64::FileStatus& status) override {
    if (Fails(FileOperation::Status)) return errorNumber;
    return system_.Status(handle, status);
  }
  uint16_t StatusOfName(const std::string& name, c64::FileStatus& status) override {
    if (Fails(FileOperation::StatusOfName, name)) return errorNumber;
    return system_.StatusOfName(name, status);
  }
  std::string ReplacementTarget(const std::string& name) override {
    if (Fails(FileOperation::ReplacementTarget, name)) return name;
    return system_.ReplacementTarget(name);
  }
  uint16_t PlaceOf(const std::string& name, c64::NamePlace& place) override {
    if (Fails(FileOperation::PlaceOf, name)) return errorNumber;
    return system_.PlaceOf(name, place);
  }
  uint16_t CheckWritable(const std::string& name) override {
    if (Fails(FileOperation::CheckWritable, name)) return errorNumber;
    return system_.CheckWritable(name);
  }
  uint16_t CreateTemporaryBeside(const std::string& target,
                                 const std::optional<uint32_t>& permissions,
                                 std::string& temporaryName, c64::FileHandle& handle) override {
    if (Fails(FileOperation::CreateTemporaryBeside, target)) return errorNumber;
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
    const bool fails = Fails(FileOperation::Write);
    if (writesNothing) {
      wrote = 0;
      return 0;
    }
    if (fails) return errorNumber;
    return system_.Write(handle, bytes, count, wrote);
  }
  uint16_t Close(c64::FileHandle handle) override {
    if (const std::string* target = TargetOf(handle)) placing.push_back("close " + *target);
    ForgetHandle(handle);
    const uint16_t closed = system_.Close(handle);
    return Fails(FileOperation::Close) ? errorNumber : closed;
  }
  uint16_t Truncate(c64::FileHandle handle, uint64_t size) override {
    if (Fails(FileOperation::Truncate)) return errorNumber;
    return system_.Truncate(handle, size);
  }
  uint16_t Replace(const std::string& from, const std::string& to) override {
    if (Fails(FileOperation::Replace, from)) return errorNumber;
    replaced.emplace_back(from, to);
    placing.push_back("rename to " + to);
    return system_.Replace(from, to);
  }
  uint16_t LinkBeside(const std::string& name, std::string& linkName) override {
    const bool fails = Fails(FileOperation::LinkBeside, name);
    if (refusesLinks) return c64::kAccessDenied;
    if (fails) return errorNumber;
    return system_.LinkBeside(name, linkName);
  }
  uint16_t RenameBeside(const std::string& name, std::string& newName) override {
    if (Fails(FileOperation::RenameBeside, name)) return errorNumber;
    return system_.RenameBeside(name, newName);
  }
  uint16_t Remove(const std::string& name) override {
    if (Fails(FileOperation::Remove, name)) return errorNumber;
    return system_.Remove(name);
  }
  uint16_t Sync(c64::FileHandle handle) override {
    if (const std::string* target = TargetOf(handle)) placing.push_back("sync " + *target);
    if (Fails(FileOperation::Sync)) return errorNumber;
    return system_.Sync(handle);
  }
  uint16_t SyncFolderOf(const std::string& name) override {
    placing.push_back("sync folder of " + name);
    if (Fails(FileOperation::SyncFolderOf, name)) return errorNumber;
    return system_.SyncFolderOf(name);
  }
  uint16_t LockFolderOf(const std::string& name, c64::FileHandle& lock,
                        std::optional<std::chrono::milliseconds> patience) override {
    placing.push_back("lock");
    if (Fails(FileOperation::LockFolderOf, name)) return errorNumber;
    return system_.LockFolderOf(name, lock, patience);
  }
  void Unlock(c64::FileHandle lock) override {
    placing.push_back("unlock");
    system_.Unlock(lock);
  }

 private:
  // Counts the call; whether it fails, by the countdown or as the chosen
  // operation.
  bool Fails(FileOperation operation, const std::string& name = {}) {
    if (++calls == failingCall) {
      failed = operation;
      failedName = name;
      return true;
    }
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
