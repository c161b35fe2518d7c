// The file-system port: every file operation the programs make, as small
// calls on the operating system. InputFile and OutputFile (files/files.h)
// build on it; the platform folder holds the implementation for the system
// the programs are built for, and tests hand in fakes.
//
// Names are UTF-8 bytes exactly as typed; an implementation converts them to
// the system's own form. Every failure comes back as the error number the
// programs report (ports/error_numbers.h), mapped from the system's own code
// by the implementation, so nothing above the port sees errno or
// GetLastError.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace c64 {

// An open file as the system knows it: a descriptor or a handle.
using FileHandle = intptr_t;
inline constexpr FileHandle kNoFile = -1;

// A call that a signal interrupted before it did anything (a wait for a FIFO's
// writer, a read from a pipe). Not an error number: the caller acts on the
// break key if it was pressed and otherwise makes the call again.
inline constexpr uint16_t kInterrupted = 0xFFFF;
// A lock that another process still held when the wait for it was to end. Not
// an error number either: the caller says what it waits for, and waits on.
inline constexpr uint16_t kStillLocked = 0xFFFE;

enum class FileKind : uint8_t {
  Regular,
  Directory,
  Device,  // a character or block device: /dev/null, /dev/full, a console
  Fifo,    // a named pipe, or a pipe handed over as a name
  Other,   // a socket and the like
};

// What tells one file from another whatever path or link reached it: the
// device and the inode, or the volume serial number and the file index.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
  FileKind kind = FileKind::Regular;
  uint64_t size = 0;  // in bytes; 0 unless Regular
  FileIdentity identity;
  // The file's permissions as the system keeps them (mode bits, attributes),
  // to be handed back to CreateTemporaryBeside for its replacement.
  uint32_t permissions = 0;
  // The program's own terminal or console, opened as a file (/dev/tty,
  // /dev/stdin in a terminal): read, it takes the lines the user types.
  bool isTerminal = false;
};

// Where a name lies: the folder it is in, as a name of its own ("." for a name
// without one), that folder's identity, and the name's last part.
struct NamePlace {
  std::string folder;
  FileIdentity folderIdentity;
  std::string leaf;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading only; reading starts at its first byte.
  // A FIFO waits for its writer (kInterrupted when a signal ends the wait).
  virtual uint16_t OpenForReading(const std::string& name, FileHandle& handle) = 0;
  // Opens an existing file that is not a regular file (a device, a FIFO) for
  // writing, as it is: nothing is created or truncated. A FIFO waits for its
  // reader (kInterrupted when a signal ends the wait).
  virtual uint16_t OpenForWriting(const std::string& name, FileHandle& handle) = 0;

  // The status of an open file.
  virtual uint16_t Status(FileHandle handle, FileStatus& status) = 0;
  // The status of the file a name leads to, through symbolic links. A missing
  // name, a dangling link included, gives 2 (3 when a folder in it is missing).
  virtual uint16_t StatusOfName(const std::string& name, FileStatus& status) = 0;
  // The name under which a replacement of `name` belongs: for a symbolic link
  // that leads to an existing file, that file's own name (through every link);
  // otherwise `name` itself, so that a new name or a dangling link is replaced
  // where it stands.
  virtual std::string ReplacementTarget(const std::string& name) = 0;
  // Where `name` lies, its folder found through the file system (links and
  // `..` resolved as the system resolves them): 0, or the error number (2 or
  // 3 when the folder does not exist).
  virtual uint16_t PlaceOf(const std::string& name, NamePlace& place) = 0;
  // 0 when this user may write the existing file `name`, else the error
  // number (5 for a file without write permission for them).
  virtual uint16_t CheckWritable(const std::string& name) = 0;

  // Creates a new, empty file exclusively in the folder of `target`, named
  // `target`, a dot and a unique suffix, and opens it for writing. It gets
  // `permissions` (from FileStatus), or without them those of a new file
  // (on POSIX 0666 less the umask).
  virtual uint16_t CreateTemporaryBeside(const std::string& target,
                                         const std::optional<uint32_t>& permissions,
                                         std::string& temporaryName, FileHandle& handle) = 0;

  // Reads at most `capacity` bytes; `got` is 0 at the end of the file.
  // kInterrupted when a signal came before any byte.
  virtual uint16_t Read(FileHandle handle, char* bytes, size_t capacity, size_t& got) = 0;
  // Writes at most `count` bytes; `wrote` may be less than `count`, and 0
  // without an error means nothing more fits. kInterrupted when a signal came
  // before any byte. A full disk is 101.
  virtual uint16_t Write(FileHandle handle, const char* bytes, size_t count, size_t& wrote) = 0;
  virtual uint16_t Close(FileHandle handle) = 0;
  // Cuts a file open for writing to its first `size` bytes; the next write
  // goes on from there.
  virtual uint16_t Truncate(FileHandle handle, uint64_t size) = 0;

  // Puts the file `from` in place of `to` in one step: `to` names either its
  // old file or the new one at every moment, never nothing.
  virtual uint16_t Replace(const std::string& from, const std::string& to) = 0;
  // Gives the existing file `name` a second name beside it, `name`, a dot and
  // a unique suffix (a hard link), so that it outlives a Replace of `name`.
  // 2 when `name` does not exist; another error number when the file system
  // cannot link it.
  virtual uint16_t LinkBeside(const std::string& name, std::string& linkName) = 0;
  // Moves the existing file `name` to a new name beside it, as LinkBeside
  // names it, never over another file: where a link is refused, the old file
  // is kept this way instead.
  virtual uint16_t RenameBeside(const std::string& name, std::string& newName) = 0;
  virtual uint16_t Remove(const std::string& name) = 0;

  // Forces what was written to the open file onto the disk, so that a power
  // cut after a rename finds the new file whole, not empty.
  virtual uint16_t Sync(FileHandle handle) = 0;
  // Forces the folder of `name` (its renames) onto the disk, where the
  // system keeps folders apart from their files.
  virtual uint16_t SyncFolderOf(const std::string& name) = 0;
  // Takes the advisory lock of the folder of `name`, which every run that
  // puts outputs in place there takes too, waiting while another process
  // holds it: for as long as it takes, or at most `patience` (then
  // kStillLocked). kInterrupted when a signal ends the wait. Unlock gives it
  // up.
  virtual uint16_t LockFolderOf(const std::string& name, FileHandle& lock,
                                std::optional<std::chrono::milliseconds> patience) = 0;
  virtual void Unlock(FileHandle lock) = 0;
};

// The file system of the system the programs run on.
FileSystem& SystemFileSystem();

}  // namespace c64
