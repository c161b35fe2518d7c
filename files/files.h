// Files: a buffered input read in pieces, and a buffered output for text or
// bytes, both on the file-system port. Every failure of an operation other
// than a trial open throws the stop with the operation's error number and
// call site; Ctrl-C while a file operation waits throws the break key.
//
// Outputs are complete or untouched: an output replacing a regular file or
// taking a new name is written to a temporary beside it and put in place by
// PutInPlace after the conversion ended normally (the renames are an
// OutputPlacement's, files/put_in_place.h); whatever else ends the run
// removes the temporary. Devices and FIFOs are written directly.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ports/file_system.h"
#include "ports/process.h"
#include "stop/stop.h"

namespace c64 {

// What files work on: the file system; the process, which holds signals
// while an output goes in place and removes the run's temporaries on an
// abrupt end; and what the run does before each file operation that may wait
// (an open of a FIFO, a read from a pipe or a slow device). The run's frame
// makes the console write out the text it holds there, so that nothing it
// has shown waits unseen behind the input.
// And what the run says when another process holds a folder's lock for long
// while outputs wait to go in place there (the folder named as given).
struct FilePorts {
  FileSystem& system;
  ProcessPort& process;
  std::function<void()> beforeWaiting{};
  std::function<void(const std::string& folder)> waitingForFolder{};
};

struct LateOutput;

class InputFile {
 public:
  explicit InputFile(const FilePorts& ports);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `name` for reading only and returns 0, or returns the error number
  // without stopping. A directory is not a file: it gives 5. A FIFO waits for
  // its writer.
  uint16_t TrialOpen(const std::string& name);
  void Open(const std::string& name,
            const std::source_location& where = std::source_location::current());
  void Close();

  // The next bytes of the file, as many as are at hand (at most a buffer
  // full); empty at the end of the file. Valid until the next read.
  std::string_view ReadSome(const std::source_location& where = std::source_location::current());

  // Bytes taken so far, and the size of the file (0 for a pipe or a device).
  uint64_t Position() const { return position_; }
  uint64_t Size() const { return size_; }
  // Whether the size is known: a regular file's is; a pipe, a FIFO or a
  // device is a stream whose end shows only when it is read.
  bool SizeKnown() const { return sizeKnown_; }

  // Hands back `bytes`, the last ones taken: the next reads give them again,
  // then what follows them in the file. For a stream, which cannot be opened
  // anew from its start.
  void PutBack(std::string bytes);

  // Whether the file is the program's own terminal.
  bool IsTerminal() const { return isTerminal_; }

  // Whether `name` names this very file (same identity), by any path or link.
  bool IsSameFile(const std::string& name) const;

 private:
  uint16_t OpenForReading(const std::string& name);

  FilePorts ports_;
  FileSystem& files_;
  FileHandle handle_ = kNoFile;
  std::vector<char> buffer_;
  std::string putBack_;  // what PutBack handed back, from putBackAt_ on
  size_t putBackAt_ = 0;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  FileIdentity identity_;
  bool sizeKnown_ = false;
  bool isTerminal_ = false;
};

class OutputFile {
 public:
  explicit OutputFile(const FilePorts& ports);
  // A temporary not yet put in place is removed. A direct output gets the
  // bytes still buffered, so nothing written to a device before a stop is lost.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Makes ready to write the file `name`: a temporary beside the file it will
  // replace (for a symbolic link to a regular file, beside the link's target),
  // or the file itself when it is a device or a FIFO. A directory, or an
  // existing file this user may not write, is the stop 5.
  void Create(const std::string& name,
              const std::source_location& where = std::source_location::current());
  void Write(std::string_view bytes,
             const std::source_location& where = std::source_location::current());
  // Takes the last `count` bytes written back out of a temporary (a direct
  // output keeps what it was given).
  void TakeBack(uint64_t count,
                const std::source_location& where = std::source_location::current());
  // Writes what is buffered and closes the file; a temporary is on the disk
  // then and waits to be put in place.
  void Close(const std::source_location& where = std::source_location::current());

  // The temporary's name while there is one, else empty.
  const std::string& TemporaryName() const { return temporary_; }

  // What putting the output in place works with: the name its temporary
  // replaces, and the ports it was made on.
  const std::string& TargetName() const { return target_; }
  const FilePorts& Ports() const { return ports_; }
  // The temporary is in place under TargetName() now: the output's file,
  // which no end of the run removes.
  void ForgetPlacedTemporary();
  // Whether the rename that put the temporary in place must reach the disk
  // as well (the temporary replaced a file and was synced); true once.
  bool TakeFolderSync();

 private:
  void CreateTemporary(const std::string& target, const std::optional<uint32_t>& permissions,
                       const std::source_location& where);
  void Flush(const std::source_location& where);
  uint16_t WriteOut();
  void Abandon();

  FilePorts ports_;
  FileSystem& files_;
  FileHandle handle_ = kNoFile;
  std::string target_;       // the name a temporary replaces
  std::string temporary_;    // while a temporary waits on the disk; empty for a direct output
  uint64_t written_ = 0;     // bytes on the disk, not counting the buffer
  bool syncFolder_ = false;  // the temporary was synced: its rename is synced too
  std::string buffer_;
};

// An output made only once the folders' locks are held, from what its file
// holds then: a disk image read again there, so that a file another run put
// on it meanwhile stays. `make` creates and writes it (one of the outputs
// given to PutInPlace), or leaves it uncreated; its folder is locked too.
struct LateOutput {
  const FilePorts& ports;
  std::string name;
  std::function<void()> make;
};

// Closes the outputs that were created and then, in the order given, puts
// each temporary in place over the file it replaces, with signals held so
// that no signal comes between a rename and the forgetting of its temporary.
// Two or more, or a `late` output, go in place under the locks of their
// folders; `late` is made there first. Should a rename fail, those made
// before it are taken back: every file is as it was, and the stop follows.
void PutInPlace(std::span<OutputFile* const> outputs, const LateOutput* late = nullptr,
                const std::source_location& where = std::source_location::current());
inline void PutInPlace(std::initializer_list<OutputFile*> outputs, const LateOutput* late = nullptr,
                       const std::source_location& where = std::source_location::current()) {
  PutInPlace(std::span<OutputFile* const>(outputs.begin(), outputs.size()), late, where);
}

// Whether an output of that name stands in the way and must be asked about:
// the name leads to something other than a directory (a file that cannot be
// read is still someone's data), or its status cannot be read for another
// reason than a missing name. A dangling link does not count.
bool OutputExists(const std::string& name, FileSystem& files);

// Whether the existing names `a` and `b` lead to one file (same identity), by
// any path or link.
bool AreOneFile(const std::string& a, const std::string& b, FileSystem& files);

}  // namespace c64
