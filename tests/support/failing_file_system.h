// A file system that does what the system's own does, except that one chosen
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
};

class FailingFileSystem final : public c64::FileSystem {
 public:
  FileOperation failing = FileOperation::None;
  uint16_t errorNumber = 0;    // what the failing operation gives; kInterrupted allowed
  int callsBeforeFailing = 0;  // calls of the operation that work before it fails
  int failures = 1 << 30;      // how many calls fail before it works again
  bool writesNothing = false;  // Write reports 0 bytes and no error
  bool refusesLinks = false;   // LinkBeside gives 5, whatever else fails
  std::vector<std::pair<std::string, std::string>> replaced;  // from, to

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
    return system_.CreateTemporaryBeside(target, permissions, temporaryName, handle);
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
    const uint16_t closed = system_.Close(handle);
    return Fails(FileOperation::Close) ? errorNumber : closed;
  }
  uint16_t Truncate(c64::FileHandle handle, uint64_t size) override {
    return system_.Truncate(handle, size);
  }
  uint16_t Replace(const std::string& from, const std::string& to) override {
    if (Fails(FileOperation::Replace)) return errorNumber;
    replaced.emplace_back(from, to);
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

  c64::FileSystem& system_ = c64::SystemFileSystem();
};

}  // namespace testing_support
