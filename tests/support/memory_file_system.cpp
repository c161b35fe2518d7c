/*
 * Keeps files and folders as shared nodes behind two maps: names_ leads from a name to its node,
 * open_ from a handle to a node with a position and a write flag. Hard links are two names sharing
 * one node. A node lives as long as a name or a handle holds it, so an open file survives the
 * removal or replacement of its name. Operations on names look in names_, those on handles go
 * through Find, and both report 0 or an error number.
 */
#include "tests/support/memory_file_system.h"

#include <algorithm>
#include <cstring>

#include "ports/error_numbers.h"

namespace testing_support {

namespace {

// "a/b/c.bas" gives "a/b"; a name without a slash gives the empty string, which the callers take
// as the current folder.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

}  // namespace

void MemoryFileSystem::Put(const std::string& name, const std::string& bytes) {
  auto node = NewNode();
  node->bytes = bytes;
  // An existing name gets a new node instead of new bytes in the old one, so its other links and
  // open handles keep the old content. The folder is not checked here.
  names_[name] = node;
}

void MemoryFileSystem::PutFolder(const std::string& name) {
  auto node = NewNode();
  node->folder = true;
  names_[name] = node;
}

void MemoryFileSystem::MakeReadOnly(const std::string& name) {
  // The flag sits on the node, so it holds for every link to the file; an unknown name is ignored.
  if (auto found = names_.find(name); found != names_.end()) found->second->readOnly = true;
}

std::optional<std::string> MemoryFileSystem::Get(const std::string& name) const {
  const auto found = names_.find(name);
  if (found == names_.end() || found->second->folder) return std::nullopt;
  return found->second->bytes;
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, node] : names_) names.push_back(name);
  return names;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::NewNode() {
  auto node = std::make_shared<Node>();
  node->index = nextIndex_++;
  return node;
}

c64::FileHandle MemoryFileSystem::OpenNode(std::shared_ptr<Node> node, bool writing) {
  // Handle numbers go up and are not reused, so a handle used after Close is not found instead of
  // reaching another file.
  const c64::FileHandle handle = nextHandle_++;
  open_[handle] = {std::move(node), 0, writing};
  return handle;
}

MemoryFileSystem::Open* MemoryFileSystem::Find(c64::FileHandle handle) {
  // The pointer stays good while other handles open and close, since map entries do not move;
  // closing this handle ends it.
  const auto found = open_.find(handle);
  return found == open_.end() ? nullptr : &found->second;
}

// Gives 0 when the folder is there. Just the direct parent is looked up: for "a/b/c" the name
// "a/b" must exist as a folder, whether or not "a" does.
uint16_t MemoryFileSystem::FolderIsThere(const std::string& name) const {
  const std::string folder = FolderOf(name);
  if (folder.empty()) return 0;
  const auto found = names_.find(folder);
  return found != names_.end() && found->second->folder ? 0 : c64::kPathNotFound;
}

std::string MemoryFileSystem::UnusedNameBeside(const std::string& name) {
  std::string candidate;
  do {
    // The counter is shared by temporaries, links and renames, so names are predictable: the first
    // for "x.bas" is "x.bas.mem0". The loop passes over names already taken.
    candidate = name + ".mem" + std::to_string(nextSuffix_++);
  } while (names_.contains(candidate));
  return candidate;
}

uint16_t MemoryFileSystem::OpenForReading(const std::string& name, c64::FileHandle& handle) {
  const auto found = names_.find(name);
  if (found == names_.end()) {
    return FolderIsThere(name) != 0 ? c64::kPathNotFound : c64::kFileNotFound;
  }
  // Folders open for reading too; StatusOfName relies on that to report them.
  handle = OpenNode(found->second, false);
  return 0;
}

uint16_t MemoryFileSystem::OpenForWriting(const std::string& name, c64::FileHandle& handle) {
  const auto found = names_.find(name);
  if (found == names_.end()) return c64::kFileNotFound;
  // Permission is checked at opening and not again in Write, so a handle already open keeps
  // writing after MakeReadOnly. Opening neither creates the file nor cuts its bytes.
  if (found->second->folder || found->second->readOnly) return c64::kAccessDenied;
  handle = OpenNode(found->second, true);
  return 0;
}

uint16_t MemoryFileSystem::Status(c64::FileHandle handle, c64::FileStatus& status) {
  const Open* open = Find(handle);
  if (open == nullptr) return c64::kGeneralFailure;
  const Node& node = *open->node;
  status.kind = node.folder ? c64::FileKind::Directory : c64::FileKind::Regular;
  status.size = node.folder ? 0 : node.bytes.size();
  // The index belongs to the node, so two links show the same identity, while a file put anew
  // under the old name shows another.
  status.identity = {1, node.index};
  status.permissions = node.permissions;
  status.isTerminal = false;
  return 0;
}

uint16_t MemoryFileSystem::StatusOfName(const std::string& name, c64::FileStatus& status) {
  c64::FileHandle handle = c64::kNoFile;
  if (const uint16_t error = OpenForReading(name, handle); error != 0) return error;
  const uint16_t error = Status(handle, status);
  Close(handle);
  return error;
}

std::string MemoryFileSystem::ReplacementTarget(const std::string& name) {
  return name;
}

uint16_t MemoryFileSystem::CheckWritable(const std::string& name) {
  const auto found = names_.find(name);
  if (found == names_.end()) return c64::kFileNotFound;
  return found->second->readOnly ? c64::kAccessDenied : 0;
}

uint16_t MemoryFileSystem::CreateTemporaryBeside(const std::string& target,
                                                 const std::optional<uint32_t>& permissions,
                                                 std::string& temporaryName,
                                                 c64::FileHandle& handle) {
  if (const uint16_t error = FolderIsThere(target); error != 0) return error;
  temporaryName = UnusedNameBeside(target);
  auto node = NewNode();
  node->permissions = permissions.value_or(0644);
  // The temporary is an ordinary name from here on: Names lists it until it is replaced, renamed
  // or removed.
  names_[temporaryName] = node;
  handle = OpenNode(node, true);
  return 0;
}

uint16_t MemoryFileSystem::Read(c64::FileHandle handle, char* bytes, size_t capacity, size_t& got) {
  Open* open = Find(handle);
  if (open == nullptr) return c64::kGeneralFailure;
  const std::string& data = open->node->bytes;
  // At the end, or past it after Truncate, the read succeeds with 0 bytes. With 10 bytes, position
  // 8 and capacity 16, it gets 2.
  got = open->position >= data.size()
            ? 0
            : std::min<size_t>(capacity, data.size() - static_cast<size_t>(open->position));
  if (got > 0) std::memcpy(bytes, data.data() + open->position, got);
  open->position += got;
  return 0;
}

uint16_t MemoryFileSystem::Write(c64::FileHandle handle, const char* bytes, size_t count,
                                 size_t& wrote) {
  Open* open = Find(handle);
  if (open == nullptr || !open->writing) return c64::kGeneralFailure;
  std::string& data = open->node->bytes;
  const auto at = static_cast<size_t>(open->position);
  // Growing first fills any gap with zero bytes and gives replace() a valid range. Writing 3 bytes
  // at position 6 of a 4-byte file makes 9, with bytes 4 and 5 zero.
  if (data.size() < at + count) data.resize(at + count);
  data.replace(at, count, bytes, count);
  open->position += count;
  wrote = count;
  return 0;
}

uint16_t MemoryFileSystem::Close(c64::FileHandle handle) {
  return open_.erase(handle) == 1 ? 0 : c64::kGeneralFailure;
}

uint16_t MemoryFileSystem::Truncate(c64::FileHandle handle, uint64_t size) {
  Open* open = Find(handle);
  if (open == nullptr || !open->writing) return c64::kGeneralFailure;
  // A size beyond the end leaves the bytes alone; the position still moves there, and the next
  // write fills the gap.
  if (size < open->node->bytes.size()) open->node->bytes.resize(static_cast<size_t>(size));
  open->position = size;
  return 0;
}

uint16_t MemoryFileSystem::Replace(const std::string& from, const std::string& to) {
  const auto found = names_.find(from);
  if (found == names_.end()) return c64::kFileNotFound;
  if (const uint16_t error = FolderIsThere(to); error != 0) return error;
  if (const auto old = names_.find(to); old != names_.end() && old->second->folder) {
    return c64::kAccessDenied;
  }
  // The node is held before its entry goes, and the old name is erased before the new one is set,
  // so replacing a name by itself keeps the file. Handles on the former target keep its old node.
  auto node = found->second;
  names_.erase(found);
  names_[to] = std::move(node);
  return 0;
}

uint16_t MemoryFileSystem::LinkBeside(const std::string& name, std::string& linkName) {
  const auto found = names_.find(name);
  if (found == names_.end()) return c64::kFileNotFound;
  linkName = UnusedNameBeside(name);
  names_[linkName] = found->second;
  return 0;
}

uint16_t MemoryFileSystem::RenameBeside(const std::string& name, std::string& newName) {
  if (!names_.contains(name)) return c64::kFileNotFound;
  newName = UnusedNameBeside(name);
  // The new name is unused, so Replace overwrites nothing here.
  return Replace(name, newName);
}

uint16_t MemoryFileSystem::Remove(const std::string& name) {
  const auto found = names_.find(name);
  if (found == names_.end()) return c64::kFileNotFound;
  if (found->second->folder) return c64::kAccessDenied;
  // Just this name goes; other links and open handles still reach the bytes.
  names_.erase(found);
  return 0;
}

uint16_t MemoryFileSystem::Sync(c64::FileHandle handle) {
  return Find(handle) == nullptr ? c64::kGeneralFailure : 0;
}

uint16_t MemoryFileSystem::SyncFolderOf(const std::string&) {
  return 0;
}

uint16_t MemoryFileSystem::PlaceOf(const std::string& name, c64::NamePlace& place) {
  // This check comes first so that names_.at(folder) below finds its entry.
  if (const uint16_t missing = FolderIsThere(name); missing != 0) return missing;
  const std::string folder = FolderOf(name);
  place.folder = folder.empty() ? "." : folder;
  place.leaf = name.substr(folder.empty() ? 0 : folder.size() + 1);
  // The current folder has no node of its own: index 0.
  place.folderIdentity = {0, folder.empty() ? 0 : names_.at(folder)->index};
  return 0;
}

uint16_t MemoryFileSystem::LockFolderOf(const std::string&, c64::FileHandle& lock,
                                        std::optional<std::chrono::milliseconds>) {
  // No handle is entered in open_, and nothing records the lock, so a second caller gets it as
  // well and Unlock has nothing to undo.
  lock = c64::kNoFile;
  return 0;
}

void MemoryFileSystem::Unlock(c64::FileHandle) {}

}  // namespace testing_support
