#include "files/files.h"

#include <algorithm>
#include <utility>

#include "files/temporaries.h"
#include "files/waits.h"
#include "ports/process.h"
#include "stop/stop.h"

namespace c64 {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

InputFile::InputFile(const FilePorts& ports)
    : ports_(ports), files_(ports_.system), buffer_(kBufferSize) {}

InputFile::~InputFile() {
  Close();
}

uint16_t InputFile::OpenForReading(const std::string& name) {
  Close();
  FileHandle handle = kNoFile;
  const uint16_t error =
      UntilNotInterrupted(ports_, [&] { return files_.OpenForReading(name, handle); });
  if (error != 0) return error;
  FileStatus status;
  if (const uint16_t statusError = files_.Status(handle, status); statusError != 0) {
    files_.Close(handle);
    return statusError;
  }
  if (status.kind == FileKind::Directory) {
    files_.Close(handle);
    return kAccessDenied;
  }
  handle_ = handle;
  size_ = status.size;
  sizeKnown_ = status.kind == FileKind::Regular;
  identity_ = status.identity;
  isTerminal_ = status.isTerminal;
  position_ = 0;
  return 0;
}

uint16_t InputFile::TrialOpen(const std::string& name) {
  return OpenForReading(name);
}

void InputFile::Open(const std::string& name, const std::source_location& where) {
  if (const uint16_t error = OpenForReading(name); error != 0) RaiseStop(error, where);
}

void InputFile::Close() {
  if (handle_ != kNoFile) files_.Close(handle_);
  handle_ = kNoFile;
  putBack_ = {};
  putBackAt_ = 0;
}

void InputFile::PutBack(std::string bytes) {
  position_ -= bytes.size();
  putBack_ = std::move(bytes);
  putBackAt_ = 0;
}

std::string_view InputFile::ReadSome(const std::source_location& where) {
  if (handle_ == kNoFile) RaiseStop(kGeneralFailure, where);
  if (putBackAt_ < putBack_.size()) {
    // At most a buffer full, as from the file.
    const std::string_view piece = std::string_view(putBack_).substr(putBackAt_, kBufferSize);
    putBackAt_ += piece.size();
    position_ += piece.size();
    return piece;
  }
  putBack_ = {};
  putBackAt_ = 0;
  size_t got = 0;
  const uint16_t error = UntilNotInterrupted(
      ports_, [&] { return files_.Read(handle_, buffer_.data(), buffer_.size(), got); });
  if (error != 0) RaiseStop(error, where);
  position_ += got;
  return {buffer_.data(), got};
}

bool InputFile::IsSameFile(const std::string& name) const {
  FileStatus status;
  return handle_ != kNoFile && files_.StatusOfName(name, status) == 0 &&
         status.identity == identity_;
}

OutputFile::OutputFile(const FilePorts& ports) : ports_(ports), files_(ports_.system) {
  buffer_.reserve(kBufferSize);
}

OutputFile::~OutputFile() {
  Abandon();
}

void OutputFile::Abandon() {
  if (handle_ != kNoFile) {
    // A device keeps what it was given, unless the break key ends the run:
    // then a reader that stopped reading must not hold it up again.
    if (temporary_.empty() && !ports_.process.BreakRequested()) WriteOut();
    files_.Close(handle_);
    handle_ = kNoFile;
  }
  if (!temporary_.empty()) {
    const SignalsHeld held(ports_.process);
    files_.Remove(temporary_);
    ForgetTemporary(temporary_);
    temporary_.clear();
  }
  buffer_.clear();
  written_ = 0;
}

void OutputFile::Create(const std::string& name, const std::source_location& where) {
  Abandon();
  FileStatus status;
  const uint16_t error = files_.StatusOfName(name, status);
  if (error == kFileNotFound) {
    // A new name, or a dangling link: replaced where it stands.
    CreateTemporary(name, std::nullopt, where);
    return;
  }
  if (error != 0) RaiseStop(error, where);
  switch (status.kind) {
    case FileKind::Directory:
      RaiseStop(kAccessDenied, where);
    case FileKind::Regular:
      // A rename would replace even a file the user may not write.
      if (const uint16_t refused = files_.CheckWritable(name); refused != 0) {
        RaiseStop(refused, where);
      }
      CreateTemporary(files_.ReplacementTarget(name), status.permissions, where);
      return;
    case FileKind::Device:
    case FileKind::Fifo:
    case FileKind::Other:
      break;
  }
  FileHandle handle = kNoFile;
  const uint16_t openError =
      UntilNotInterrupted(ports_, [&] { return files_.OpenForWriting(name, handle); });
  if (openError != 0) RaiseStop(openError, where);
  handle_ = handle;
  target_ = name;
}

void OutputFile::CreateTemporary(const std::string& target,
                                 const std::optional<uint32_t>& permissions,
                                 const std::source_location& where) {
  std::string temporary;
  FileHandle handle = kNoFile;
  {
    // The platform's handlers of fatal signals remove what is noted.
    ports_.process.SetAbruptEndCleanup(&RemoveTemporariesFromSignal);
    // No signal between the create and the note: a temporary is never missed.
    const SignalsHeld held(ports_.process);
    const uint16_t error = files_.CreateTemporaryBeside(target, permissions, temporary, handle);
    if (error != 0) RaiseStop(error, where);
    if (!NoteTemporary(temporary)) {
      files_.Close(handle);
      files_.Remove(temporary);
      RaiseStop(kTooManyOpenFiles, where);
    }
  }
  handle_ = handle;
  target_ = target;
  temporary_ = temporary;
}

void OutputFile::Write(std::string_view bytes, const std::source_location& where) {
  if (handle_ == kNoFile) RaiseStop(kGeneralFailure, where);
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferSize) Flush(where);
}

void OutputFile::TakeBack(uint64_t count, const std::source_location& where) {
  if (handle_ == kNoFile || temporary_.empty() || count == 0) return;
  if (count <= buffer_.size()) {
    buffer_.resize(buffer_.size() - count);
    return;
  }
  const uint64_t kept = written_ + buffer_.size() - count;
  buffer_.clear();
  if (const uint16_t error = files_.Truncate(handle_, kept); error != 0) RaiseStop(error, where);
  written_ = kept;
}

void OutputFile::Close(const std::source_location& where) {
  if (handle_ == kNoFile) return;
  Flush(where);
  // A temporary that will replace a file reaches the disk before the rename,
  // so that a power cut leaves the old file or the new one, never an empty
  // one. A new name loses nothing if it is cut, so it costs no wait.
  FileStatus replaced;
  if (!temporary_.empty() && files_.StatusOfName(target_, replaced) == 0) {
    if (const uint16_t error = files_.Sync(handle_); error != 0) RaiseStop(error, where);
    syncFolder_ = true;
  }
  const FileHandle handle = handle_;
  handle_ = kNoFile;
  if (const uint16_t error = files_.Close(handle); error != 0) RaiseStop(error, where);
}

void OutputFile::Flush(const std::source_location& where) {
  const uint16_t error = WriteOut();
  if (error == kInterrupted) throw BreakKey{};
  if (error != 0) RaiseStop(error, where);
}

// Writes the buffer out; kInterrupted when the break key stopped it.
uint16_t OutputFile::WriteOut() {
  size_t done = 0;
  uint16_t error = 0;
  while (done < buffer_.size()) {
    size_t wrote = 0;
    error = files_.Write(handle_, buffer_.data() + done, buffer_.size() - done, wrote);
    if (error == kInterrupted) {
      if (ports_.process.BreakRequested()) break;
      continue;
    }
    if (error == 0 && wrote == 0) error = kDiskFull;  // nothing more fits
    if (error != 0) break;
    done += wrote;
    // A write that a signal cut short is no reason to wait again when the
    // signal was the break key.
    if (done < buffer_.size() && ports_.process.BreakRequested()) {
      error = kInterrupted;
      break;
    }
  }
  buffer_.erase(0, done);
  written_ += done;
  return error;
}

void OutputFile::ForgetPlacedTemporary() {
  ForgetTemporary(temporary_);
  temporary_.clear();
}

bool OutputFile::TakeFolderSync() {
  return std::exchange(syncFolder_, false);
}

bool OutputExists(const std::string& name, FileSystem& files) {
  FileStatus status;
  const uint16_t error = files.StatusOfName(name, status);
  // A status that cannot be read is no sign that nothing is there: asked.
  if (error != 0) return error != kFileNotFound && error != kPathNotFound;
  return status.kind != FileKind::Directory;
}

bool AreOneFile(const std::string& a, const std::string& b, FileSystem& files) {
  FileStatus first;
  FileStatus second;
  return files.StatusOfName(a, first) == 0 && files.StatusOfName(b, second) == 0 &&
         first.identity == second.identity;
}

}  // namespace c64
