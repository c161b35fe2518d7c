// Files: a buffered input read as text lines or as single bytes, and a
// buffered output for text or bytes. Every failure of an operation other than a
// trial open throws the stop with the operation's error number and call site.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/stop.h"

namespace c64 {

inline constexpr uint8_t kCtrlZ = 0x1A;
inline constexpr std::string_view kLineEnd = "\r\n";

class InputFile {
 public:
  InputFile();
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `name` for reading only and returns 0, or returns the error number
  // without stopping. A directory is not a file: it gives 5.
  uint16_t TrialOpen(const std::string& name);
  void Open(const std::string& name, const SourcePlace& where = SourcePlace::Here());
  // Reading starts again at the first byte.
  void Restart(const SourcePlace& where = SourcePlace::Here());
  void Close();

  // True when no byte is left or the next byte is Ctrl-Z, which ends a text file.
  bool AtTextEnd(const SourcePlace& where = SourcePlace::Here());
  // Reads one whole line of any length into `text`, without its line end, and
  // returns the length of the line end: 2 for CR LF, 1 for CR or LF, 0 at the
  // end of the file. Ctrl-Z ends the file and is never taken.
  uint8_t ReadLine(std::string& text, const SourcePlace& where = SourcePlace::Here());
  // Reading past the end is the stop with 100.
  uint8_t ReadByte(const SourcePlace& where = SourcePlace::Here()) {
    if (!HasByte(where)) RaiseStop(kReadPastEnd, where);
    ++position_;
    return buffer_[next_++];
  }

  // Bytes taken so far, and the size of the file (0 for a pipe or a device).
  uint64_t Position() const { return position_; }
  uint64_t Size() const { return size_; }

  // Whether `name` names this very file (same device and inode), by any path or link.
  bool IsSameFile(const std::string& name) const;

 private:
  uint16_t OpenForReading(const std::string& name);
  // Makes at least one byte available; false at the end of the file.
  bool Fill(const SourcePlace& where);
  bool HasByte(const SourcePlace& where) { return next_ < end_ || Fill(where); }

  int fd_ = -1;
  std::string name_;
  std::vector<uint8_t> buffer_;
  size_t next_ = 0;
  size_t end_ = 0;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

class OutputFile {
 public:
  OutputFile();
  // Bytes still buffered are written, so nothing written before a stop is lost.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // A new, empty file that replaces an existing one of that name.
  void Create(const std::string& name, const SourcePlace& where = SourcePlace::Here());
  void Write(std::string_view bytes, const SourcePlace& where = SourcePlace::Here());
  void WriteByte(uint8_t byte, const SourcePlace& where = SourcePlace::Here());
  void WriteLineEnd(const SourcePlace& where = SourcePlace::Here()) { Write(kLineEnd, where); }
  void Close(const SourcePlace& where = SourcePlace::Here());

 private:
  void Flush(const SourcePlace& where);
  bool WriteOut();  // false with errno set when a write failed

  int fd_ = -1;
  std::string buffer_;
};

// Whether an output file of that name stands in the way and must be asked
// about: it opens for reading, or it exists as a file that refuses reading
// (a file that cannot be read is still someone's data). Directories never count.
bool OutputExists(const std::string& name);

}  // namespace c64
