/*
 * Reads and writes files through 64 KiB buffers over the system calls. On input, HasByte refills
 * through Fill when the buffer is used up, and the line and byte reads advance the buffer index
 * and the file position together. On output, Write gathers bytes and Flush sends them through
 * WriteOut, which Close and the destructor also rely on. Failures become error numbers that are
 * thrown as a stop, except in a trial open and in the output's destructor.
 */
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "common/stop.h"
#include "common/system_calls.h"

namespace c64 {

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;

// Opens without waiting for a writer when the name is a FIFO, then reads block
// as usual.
int OpenWithoutBlocking(const std::string& name, int flags) {
  int fd;
  do {
    fd = Sys().open(name.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Ctrl-C while waiting for a pipe or a slow device ends the run.
void LeaveOnBreak() {
  if (BreakRequested()) throw BreakKey{};
}

}  // namespace

InputFile::InputFile() : buffer_(kBufferSize) {}

InputFile::~InputFile() {
  Close();
}

uint16_t InputFile::OpenForReading(const std::string& name) {
  Close();
  const int fd = OpenWithoutBlocking(name, O_RDONLY);
  if (fd < 0) return ErrorNumberForOpen(errno, name);
  struct stat info {};
  if (Sys().fstat(fd, &info) != 0) {
    // Kept because close may overwrite errno.
    const int err = errno;
    Sys().close(fd);
    return ErrorNumberForOpen(err, name);
  }
  // Opening a directory read-only succeeds, so it has to be refused here.
  if (S_ISDIR(info.st_mode)) {
    Sys().close(fd);
    return kAccessDenied;
  }
  // The fields are set only once every check has passed; after a failure fd_ is still -1 from the
  // Close above.
  fd_ = fd;
  name_ = name;
  size_ = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  next_ = end_ = 0;
  position_ = 0;
  return 0;
}

uint16_t InputFile::TrialOpen(const std::string& name) {
  return OpenForReading(name);
}

void InputFile::Open(const std::string& name, const SourcePlace& where) {
  if (const uint16_t error = OpenForReading(name); error != 0) RaiseStop(error, where);
}

void InputFile::Restart(const SourcePlace& where) {
  // A pipe cannot be wound back, but then nothing of it has been taken yet.
  if (position_ == 0 && end_ == 0) return;
  if (Sys().lseek(fd_, 0, SEEK_SET) != 0) RaiseStop(ErrorNumberForOpen(errno, name_), where);
  next_ = end_ = 0;
  position_ = 0;
}

void InputFile::Close() {
  if (fd_ >= 0) Sys().close(fd_);
  fd_ = -1;
}

bool InputFile::Fill(const SourcePlace& where) {
  if (fd_ < 0) RaiseStop(kGeneralFailure, where);
  ssize_t got;
  do {
    got = Sys().read(fd_, buffer_.data(), buffer_.size());
    // An interrupted read is repeated unless the break key caused it, in which case BreakKey
    // leaves the loop.
    if (got < 0 && errno == EINTR) LeaveOnBreak();
  } while (got < 0 && errno == EINTR);
  if (got < 0) RaiseStop(ErrorNumberForOpen(errno, name_), where);
  next_ = 0;
  end_ = static_cast<size_t>(got);
  return got > 0;
}

bool InputFile::AtTextEnd(const SourcePlace& where) {
  // HasByte has to come first: it refills the buffer and so makes buffer_[next_] valid.
  return !HasByte(where) || buffer_[next_] == kCtrlZ;
}

uint8_t InputFile::ReadLine(std::string& text, const SourcePlace& where) {
  text.clear();
  while (HasByte(where)) {
    const uint8_t* begin = buffer_.data() + next_;
    const uint8_t* stop =
        std::find_if(begin, static_cast<const uint8_t*>(buffer_.data() + end_),
                     [](uint8_t b) { return b == kCr || b == kLf || b == kCtrlZ; });
    const size_t taken = static_cast<size_t>(stop - begin);
    text.append(reinterpret_cast<const char*>(begin), taken);
    next_ += taken;
    position_ += taken;
    // A last line without a line end also comes this way: HasByte then finds nothing, and 0 is
    // returned with the text kept.
    if (next_ == end_) continue;  // the line goes on in the next buffer
    const uint8_t ending = buffer_[next_];
    if (ending == kCtrlZ) return 0;
    ++next_;
    ++position_;
    // The CR may be the last byte in the buffer. HasByte then refills it and sets next_ to 0, so a
    // CR LF split across two reads still counts as one line end. "AB" CR LF gives "AB", returns 2
    // and advances the position by 4.
    if (ending == kCr && HasByte(where) && buffer_[next_] == kLf) {
      ++next_;
      ++position_;
      return 2;
    }
    return 1;
  }
  return 0;
}

bool InputFile::IsSameFile(const std::string& name) const {
  struct stat info {};
  return fd_ >= 0 && ::stat(name.c_str(), &info) == 0 && info.st_dev == device_ &&
         info.st_ino == inode_;
}

OutputFile::OutputFile() {
  buffer_.reserve(kBufferSize);
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  // WriteOut rather than Flush, because a throw from a destructor, perhaps during the unwinding of
  // a stop, would end the program. A failure here goes unreported.
  WriteOut();
  Sys().close(fd_);
}

void OutputFile::Create(const std::string& name, const SourcePlace& where) {
  if (fd_ >= 0) Close(where);
  buffer_.clear();
  fd_ = OpenWithoutBlocking(name, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd_ < 0) RaiseStop(ErrorNumberForOpen(errno, name), where);
}

void OutputFile::Write(std::string_view bytes, const SourcePlace& where) {
  if (fd_ < 0) RaiseStop(kGeneralFailure, where);
  buffer_.append(bytes);
  // Checked after appending, so the buffer can exceed its reserve: 65,530 bytes held plus 10 makes
  // 65,540, and all of them are written.
  if (buffer_.size() >= kBufferSize) Flush(where);
}

void OutputFile::WriteByte(uint8_t byte, const SourcePlace& where) {
  Write(std::string_view(reinterpret_cast<const char*>(&byte), 1), where);
}

void OutputFile::Close(const SourcePlace& where) {
  if (fd_ < 0) return;
  Flush(where);
  const int fd = fd_;
  // Cleared before closing, so that the destructor does not close the descriptor a second time if
  // the stop is thrown.
  fd_ = -1;
  if (Sys().close(fd) != 0 && errno != EINTR) RaiseStop(ErrorNumberForWrite(errno), where);
}

void OutputFile::Flush(const SourcePlace& where) {
  if (WriteOut()) return;
  LeaveOnBreak();
  RaiseStop(ErrorNumberForWrite(errno), where);
}

bool OutputFile::WriteOut() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t wrote = Sys().write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR && !BreakRequested()) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;
      // Only the unwritten rest is kept, so a later attempt repeats nothing: if 4 of 10 bytes went
      // out, 6 remain.
      buffer_.erase(0, done);
      return false;
    }
    done += static_cast<size_t>(wrote);
  }
  buffer_.clear();
  return true;
}

bool OutputExists(const std::string& name) {
  InputFile probe;
  const uint16_t error = probe.TrialOpen(name);
  if (error == 0) return true;
  struct stat info {};
  // Access denied also stands for a directory, which stat tells apart; stat needs no read
  // permission on the file itself.
  return error == kAccessDenied && ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace c64
