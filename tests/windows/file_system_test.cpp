// The Windows file-system port on real files, under wine.
#include "ports/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/windows/file_system.h"
#include "platform/windows/wide_text.h"
#include "stop/stop.h"

namespace c64 {
namespace {

class Folder {
 public:
  Folder() {
    static int counter = 0;
    path_ =
        std::filesystem::temp_directory_path() /
        ("fs-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // The UTF-8 name the port takes.
  std::string Name(const std::wstring& relative) const {
    return windows::NarrowFromWide((path_ / relative).wstring());
  }
  void Write(const std::wstring& relative, const std::string& bytes) const {
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }
  std::string Read(const std::wstring& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Exists(const std::wstring& relative) const {
    return std::filesystem::exists(path_ / relative);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

FileSystem& Files() {
  return SystemFileSystem();
}

TEST(WindowsFileSystem, OpenErrorsAreDosErrorNumbers) {
  Folder folder;
  folder.Write(L"file.txt", "x");
  std::filesystem::create_directory(folder.Path() / L"sub");
  const std::pair<std::wstring, uint16_t> cases[] = {
      {L"missing.txt", kFileNotFound},
      {L"nowhere\\missing.txt", kPathNotFound},
      {L"file.txt\\below", kPathNotFound},
      {L"sub", kAccessDenied},  // a folder is not a file
  };
  for (const auto& [name, error] : cases) {
    FileHandle handle = kNoFile;
    EXPECT_EQ(Files().OpenForReading(folder.Name(name), handle), error)
        << windows::NarrowFromWide(name);
  }
}

TEST(WindowsFileSystem, OneFileByEveryNameHasOneIdentity) {
  Folder folder;
  folder.Write(L"prog.txt", "10 a\r\n");
  folder.Write(L"other.txt", "10 a\r\n");
  std::filesystem::create_directory(folder.Path() / L"sub");
  ASSERT_TRUE(::CreateHardLinkW((folder.Path() / L"hard.txt").c_str(),
                                (folder.Path() / L"prog.txt").c_str(), nullptr));
  FileStatus original;
  ASSERT_EQ(Files().StatusOfName(folder.Name(L"prog.txt"), original), 0);
  EXPECT_EQ(original.kind, FileKind::Regular);
  EXPECT_EQ(original.size, 6u);
  for (const std::wstring name : {L"PROG.TXT", L"sub\\..\\prog.txt", L"hard.txt"}) {
    FileStatus status;
    ASSERT_EQ(Files().StatusOfName(folder.Name(name), status), 0);
    EXPECT_EQ(status.identity, original.identity) << windows::NarrowFromWide(name);
  }
  // Forward slashes name the same file too.
  std::string slashed = folder.Name(L"prog.txt");
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  FileStatus status;
  ASSERT_EQ(Files().StatusOfName(slashed, status), 0);
  EXPECT_EQ(status.identity, original.identity);
  ASSERT_EQ(Files().StatusOfName(folder.Name(L"other.txt"), status), 0);
  EXPECT_NE(status.identity, original.identity);
  ASSERT_EQ(Files().StatusOfName(folder.Name(L"sub"), status), 0);
  EXPECT_EQ(status.kind, FileKind::Directory);
  ASSERT_EQ(Files().StatusOfName("NUL", status), 0);
  EXPECT_EQ(status.kind, FileKind::Device);
}

TEST(WindowsFileSystem, TemporariesAreNewAndGoEvenWhileOpen) {
  Folder folder;
  const std::string target = folder.Name(L"prog.bas");
  std::string first;
  std::string second;
  FileHandle firstHandle = kNoFile;
  FileHandle secondHandle = kNoFile;
  ASSERT_EQ(Files().CreateTemporaryBeside(target, std::nullopt, first, firstHandle), 0);
  ASSERT_EQ(Files().CreateTemporaryBeside(target, std::nullopt, second, secondHandle), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(target + ".", 0), 0u);
  size_t wrote = 0;
  ASSERT_EQ(Files().Write(firstHandle, "new", 3, wrote), 0);
  EXPECT_EQ(wrote, 3u);
  ASSERT_EQ(Files().Close(firstHandle), 0);

  // The control handler removes a temporary that is still open.
  windows::RemoveFileFromSignal(second.c_str());
  EXPECT_EQ(Files().Close(secondHandle), 0);
  FileStatus status;
  EXPECT_EQ(Files().StatusOfName(second, status), kFileNotFound);

  folder.Write(L"prog.bas", "old");
  ASSERT_EQ(Files().Replace(first, target), 0);
  EXPECT_EQ(folder.Read(L"prog.bas"), "new");
  EXPECT_EQ(Files().StatusOfName(first, status), kFileNotFound);
}

// The old file of an output keeps a second name through the replacement,
// so that the replacement can be taken back.
TEST(WindowsFileSystem, AnOldFileOutlivesItsReplacementUnderASecondName) {
  Folder folder;
  const std::string target = folder.Name(L"prog.out");
  std::string kept;
  EXPECT_EQ(Files().LinkBeside(target, kept), kFileNotFound);
  folder.Write(L"prog.out", "old");
  folder.Write(L"new", "new");
  ASSERT_EQ(Files().LinkBeside(target, kept), 0);
  EXPECT_EQ(kept.rfind(target + ".", 0), 0u);
  ASSERT_EQ(Files().Replace(folder.Name(L"new"), target), 0);
  EXPECT_EQ(folder.Read(L"prog.out"), "new");
  ASSERT_EQ(Files().Replace(kept, target), 0);
  EXPECT_EQ(folder.Read(L"prog.out"), "old");
  FileStatus status;
  EXPECT_EQ(Files().StatusOfName(kept, status), kFileNotFound);
}

// Where a link is refused, the old file moves aside instead, never over
// another file, and comes back the same way.
TEST(WindowsFileSystem, AnOldFileMovesAsideUnderANewName) {
  Folder folder;
  const std::string target = folder.Name(L"prog.out");
  std::string moved;
  EXPECT_EQ(Files().RenameBeside(target, moved), kFileNotFound);
  folder.Write(L"prog.out", "old");
  ASSERT_EQ(Files().RenameBeside(target, moved), 0);
  EXPECT_EQ(moved.rfind(target + ".", 0), 0u);
  FileStatus status;
  EXPECT_EQ(Files().StatusOfName(target, status), kFileNotFound);
  ASSERT_EQ(Files().Replace(moved, target), 0);
  EXPECT_EQ(folder.Read(L"prog.out"), "old");
}

// A name that leaves no room for a suffix: the temporary and the second name
// still fit the 255 units a name may have, and lie beside it.
TEST(WindowsFileSystem, NamesBesideALongNameFit) {
  Folder folder;
  const std::wstring longName(250, L'n');
  folder.Write(longName, "old");
  const std::string target = folder.Name(longName);
  const std::string folderPart = target.substr(0, target.size() - longName.size());
  std::string temporary;
  FileHandle handle = kNoFile;
  ASSERT_EQ(Files().CreateTemporaryBeside(target, std::nullopt, temporary, handle), 0);
  EXPECT_EQ(Files().Close(handle), 0);
  std::string kept;
  ASSERT_EQ(Files().LinkBeside(target, kept), 0);
  for (const std::string& name : {temporary, kept}) {
    EXPECT_EQ(name.rfind(folderPart, 0), 0u) << name;
    EXPECT_LE(name.size() - folderPart.size(), 255u) << name;
    EXPECT_EQ(name.find_first_of("\\/", folderPart.size()), std::string::npos) << name;
  }
  ASSERT_EQ(Files().Replace(temporary, target), 0);
  EXPECT_EQ(Files().Remove(kept), 0);
}

// A replacement's bytes are flushed to the disk before its rename; the
// renames themselves are written through, so a folder has nothing to flush.
TEST(WindowsFileSystem, ATemporaryIsFlushedToTheDisk) {
  Folder folder;
  std::string temporary;
  FileHandle handle = kNoFile;
  ASSERT_EQ(Files().CreateTemporaryBeside(folder.Name(L"p.bas"), std::nullopt, temporary, handle),
            0);
  size_t wrote = 0;
  ASSERT_EQ(Files().Write(handle, "program", 7, wrote), 0);
  EXPECT_EQ(Files().Sync(handle), 0);
  EXPECT_EQ(Files().Close(handle), 0);
  EXPECT_EQ(Files().SyncFolderOf(temporary), 0);
  EXPECT_EQ(Files().Remove(temporary), 0);
}

// The lock of a folder, taken by any name of it, is held by one at a time:
// a second taker waits until the first gives it up.
TEST(WindowsFileSystem, AFolderLockIsHeldByOneAtATime) {
  Folder folder;
  FileHandle first = kNoFile;
  ASSERT_EQ(Files().LockFolderOf(folder.Name(L"p.bas"), first, std::nullopt), 0);
  std::atomic<bool> taken = false;
  std::atomic<uint16_t> impatient = 0;
  std::thread second([&] {
    FileHandle lock = kNoFile;
    // The same folder by another spelling: forward slashes, another case.
    std::string other = folder.Name(L"P.OUT");
    std::replace(other.begin(), other.end(), '\\', '/');
    // A taker with patience gives up while the first holds it.
    impatient = Files().LockFolderOf(other, lock, std::chrono::milliseconds(50));
    if (Files().LockFolderOf(other, lock, std::nullopt) == 0) taken = true;
    Files().Unlock(lock);
  });
  ::Sleep(300);
  EXPECT_FALSE(taken);
  EXPECT_EQ(impatient, kStillLocked);
  Files().Unlock(first);
  second.join();
  EXPECT_TRUE(taken);
}

TEST(WindowsFileSystem, ReadOnlyFilesAreNotWritable) {
  Folder folder;
  folder.Write(L"open.bas", "x");
  folder.Write(L"locked.bas", "x");
  ASSERT_TRUE(
      ::SetFileAttributesW((folder.Path() / L"locked.bas").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Files().CheckWritable(folder.Name(L"open.bas")), 0);
  EXPECT_EQ(Files().CheckWritable(folder.Name(L"locked.bas")), kAccessDenied);
  EXPECT_EQ(Files().CheckWritable(folder.Name(L"missing.bas")), kFileNotFound);
  ::SetFileAttributesW((folder.Path() / L"locked.bas").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(folder.Read(L"open.bas"), "x");  // the check leaves the file as it was
}

TEST(WindowsFileSystem, ReadsToTheEndOfAFileAndOfAPipe) {
  Folder folder;
  folder.Write(L"Spiel_B\u00e4r.txt", "abc");
  FileHandle file = kNoFile;
  ASSERT_EQ(Files().OpenForReading(folder.Name(L"Spiel_B\u00e4r.txt"), file), 0);
  char bytes[8];
  size_t got = 0;
  ASSERT_EQ(Files().Read(file, bytes, sizeof bytes, got), 0);
  EXPECT_EQ(std::string(bytes, got), "abc");
  ASSERT_EQ(Files().Read(file, bytes, sizeof bytes, got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(Files().Close(file), 0);

  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  DWORD wrote = 0;
  ASSERT_TRUE(::WriteFile(writeEnd, "xy", 2, &wrote, nullptr));
  ::CloseHandle(writeEnd);  // the writer goes: the end of the input after its bytes
  const auto pipe = reinterpret_cast<FileHandle>(readEnd);
  FileStatus status;
  ASSERT_EQ(Files().Status(pipe, status), 0);
  EXPECT_EQ(status.kind, FileKind::Fifo);
  std::string read;
  for (;;) {
    ASSERT_EQ(Files().Read(pipe, bytes, 1, got), 0);
    if (got == 0) break;
    read.append(bytes, got);
  }
  EXPECT_EQ(read, "xy");
  EXPECT_EQ(Files().Close(pipe), 0);
}

}  // namespace
}  // namespace c64
