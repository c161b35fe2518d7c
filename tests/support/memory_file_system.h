// A file system held in memory, for tests that run the drivers without the
// disk: regular files and folders by name (a name is a key, relative or not;
// its folder is what stands before its last '/'), hard links as two names of
// one file, and handles with their own positions. Nothing waits: locks and
// syncs succeed at once.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ports/file_system.h"

namespace testing_support {

class MemoryFileSystem final : public c64::FileSystem {
 public:
  // What the test puts there and finds there afterwards.
  void Put(const std::string& name, const std::string& bytes);
  void PutFolder(const std::string& name);
  void MakeReadOnly(const std::string& name);
  std::optional<std::string> Get(const std::string& name) const;
  // Every name there, folders included, in order.
  std::vector<std::string> Names() const;

  uint16_t OpenForReading(const std::string& name, c64::FileHandle& handle) override;
  uint16_t OpenForWriting(const std::string& name, c64::FileHandle& handle) override;
  uint16_t Status(c64::FileHandle handle, c64::FileStatus& status) override;
  uint16_t StatusOfName(const std::string& name, c64::FileStatus& status) override;
  std::string ReplacementTarget(const std::string& name) override;
  uint16_t CheckWritable(const std::string& name) override;
  uint16_t CreateTemporaryBeside(const std::string& target,
                                 const std::optional<uint32_t>& permissions,
                                 std::string& temporaryName, c64::FileHandle& handle) override;
  uint16_t Read(c64::FileHandle handle, char* bytes, size_t capacity, size_t& got) override;
  uint16_t Write(c64::FileHandle handle, const char* bytes, size_t count, size_t& wrote) override;
  uint16_t Close(c64::FileHandle handle) override;
  uint16_t Truncate(c64::FileHandle handle, uint64_t size) override;
  uint16_t Replace(const std::string& from, const std::string& to) override;
  uint16_t LinkBeside(const std::string& name, std::string& linkName) override;
  uint16_t RenameBeside(const std::string& name, std::string& newName) override;
  uint16_t Remove(const std::string& name) override;
  uint16_t Sync(c64::FileHandle handle) override;
  uint16_t SyncFolderOf(const std::string& name) override;
  uint16_t PlaceOf(const std::string& name, c64::NamePlace& place) override;
  uint16_t LockFolderOf(const std::string& name, c64::FileHandle& lock,
                        std::optional<std::chrono::milliseconds> patience) override;
  void Unlock(c64::FileHandle lock) override;

 private:
  struct Node {
    std::string bytes;
    bool folder = false;
    bool readOnly = false;
    uint64_t index = 0;
    uint32_t permissions = 0644;
  };
  struct Open {
    std::shared_ptr<Node> node;
    uint64_t position = 0;
    bool writing = false;
  };

  std::shared_ptr<Node> NewNode();
  c64::FileHandle OpenNode(std::shared_ptr<Node> node, bool writing);
  Open* Find(c64::FileHandle handle);
  uint16_t FolderIsThere(const std::string& name) const;
  std::string UnusedNameBeside(const std::string& name);

  std::map<std::string, std::shared_ptr<Node>> names_;
  std::map<c64::FileHandle, Open> open_;
  c64::FileHandle nextHandle_ = 3;
  uint64_t nextIndex_ = 1;
  int nextSuffix_ = 0;
};

}  // namespace testing_support
