// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>

namespace testing_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // Every entry below the folder by its path relative to it, described as
  // FileEntry, LinkEntry and FolderEntry do (anything else by its kind). The
  // tmux pane's own files are left out.
  std::map<std::string, std::string> Snapshot() const;

 private:
  std::string path_;
};

// The permissions a program gives a new file: 0666 less the umask.
mode_t NewFileMode();
// How Snapshot describes a regular file (its permissions and bytes, a large
// one by its size and SHA-256), a symbolic link and a folder.
std::string FileEntry(std::string_view bytes, mode_t permissions = NewFileMode());
std::string LinkEntry(std::string_view target);
std::string FolderEntry();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

}  // namespace testing_support
