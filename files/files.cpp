#include "files/files.h"

#include <algorithm>
#include <utility>

#include "files/temporaries.h"
#include "ports/process.h"
#include "stop/stop.h"

namespace c64 {

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// Ctrl-C while a file operation waits (on a pipe, a FIFO, a slow device)
// ends the run; any other signal lets the operation go on. Asked before each
// call that may wait as well, so that a Ctrl-C that came just before it is
// not left waiting.
void LeaveOnBreak(const FilePorts& ports) {
  if (ports.process.BreakRequested()) throw BreakKey{};
}

// The port's `call`, which may wait, again for as long as another signal
// interrupts it; the ports' `beforeWaiting` first.
template <typename Call>
uint16_t UntilNotInterrupted(const FilePorts& ports, Call call) {
  if (ports.beforeWaiting) ports.beforeWaiting();
  uint16_t error;
  do {
    LeaveOnBreak(ports);
  } while ((error = call()) == kInterrupted);
  return error;
}

// How long a folder's lock is waited for before the run says what it waits
// for: another run holds it only while it makes its renames.
constexpr std::chrono::milliseconds kLockPatience{1000};

// The folders' locks while a run puts its outputs in place: each folder's
// once, taken in the order of the folders' identities, so that two runs that
// lock the same folders never wait for each other. Given up at the end.
class FolderLocks {
 public:
  explicit FolderLocks(const FilePorts& ports) : ports_(ports) {}
  ~FolderLocks() {
    for (auto lock = locks_.rbegin(); lock != locks_.rend(); ++lock) ports_.system.Unlock(*lock);
  }
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

  // Takes the locks of the folders of `names`. A folder that cannot be found
  // is not locked: the renames there tell what is wrong.
  void Take(const std::vector<std::string>& names, const std::source_location& where) {
    std::vector<std::pair<NamePlace, const std::string*>> places;
    for (const std::string& name : names) {
      NamePlace place;
      if (ports_.system.PlaceOf(name, place) != 0) continue;
      const bool known = std::any_of(places.begin(), places.end(), [&](const auto& other) {
        return other.first.folderIdentity == place.folderIdentity;
      });
      if (!known) places.emplace_back(std::move(place), &name);
    }
    std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
      const FileIdentity& x = a.first.folderIdentity;
      const FileIdentity& y = b.first.folderIdentity;
      return x.volume != y.volume ? x.volume < y.volume : x.index < y.index;
    });
    for (const auto& [place, name] : places) TakeOne(*name, place.folder, where);
  }

 private:
  void TakeOne(const std::string& name, const std::string& folder,
               const std::source_location& where) {
    FileHandle lock = kNoFile;
    const auto take = [&](std::optional<std::chrono::milliseconds> patience) {
      return UntilNotInterrupted(ports_,
                                 [&] { return ports_.system.LockFolderOf(name, lock, patience); });
    };
    uint16_t error = take(kLockPatience);
    if (error == kStillLocked) {
      // Held for longer than a run makes its renames: say so, then wait on.
      if (ports_.waitingForFolder) ports_.waitingForFolder(folder);
      error = take(std::nullopt);
    }
    if (error != 0) RaiseStop(error, where);
    locks_.push_back(lock);
  }

  const FilePorts& ports_;
  std::vector<FileHandle> locks_;
};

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

void PutInPlace(std::initializer_list<OutputFile*> outputs, const LateOutput* late,
                const std::source_location& where) {
  for (OutputFile* output : outputs) output->Close(where);
  const auto waitingOutputs = [&] {
    std::vector<OutputFile*> waiting;
    for (OutputFile* output : outputs) {
      if (!output->temporary_.empty()) waiting.push_back(output);
    }
    return waiting;
  };
  std::vector<OutputFile*> waiting = waitingOutputs();
  if (waiting.empty() && late == nullptr) return;
  // Another run putting the same names in place waits until this one has
  // made all its renames: never its NAME.out beside this run's NAME.bas. A
  // late output is made from what its file holds under the lock, so that
  // what another run put there meanwhile stays.
  const FilePorts& ports = waiting.empty() ? late->ports : waiting.front()->ports_;
  FolderLocks locks(ports);
  if (waiting.size() > 1 || late != nullptr) {
    std::vector<std::string> names;
    for (const OutputFile* output : waiting) names.push_back(output->target_);
    if (late != nullptr) names.push_back(ports.system.ReplacementTarget(late->name));
    locks.Take(names, where);
  }
  if (late != nullptr) {
    late->make();
    for (OutputFile* output : outputs) output->Close(where);
    waiting = waitingOutputs();
  }
  // An output put in place before the last one keeps its old file under a
  // second name until every rename has been made, so that a failed rename
  // can give the folder back as it was: never a new NAME.out beside an old
  // NAME.bas.
  struct Placed {
    OutputFile* output;
    std::string oldFile;  // the replaced file's second name; empty for a new name
    bool undoable;
  };
  std::vector<Placed> placed;
  if (waiting.empty()) return;
  const SignalsHeld held(waiting.front()->ports_.process);
  for (size_t i = 0; i < waiting.size(); ++i) {
    OutputFile& output = *waiting[i];
    Placed step{&output, {}, false};
    bool movedAway = false;  // the old file went to its second name instead of being linked
    if (i + 1 < waiting.size()) {
      uint16_t kept = output.files_.LinkBeside(output.target_, step.oldFile);
      if (kept != 0 && kept != kFileNotFound) {
        // The link is refused (a file system without links, a file of
        // another owner under protected links): the old file moves aside
        // instead, and comes back should anything fail.
        kept = output.files_.RenameBeside(output.target_, step.oldFile);
        movedAway = kept == 0;
      }
      if (kept != 0) step.oldFile.clear();
      // Should the old file be kept neither way, the rename cannot be taken
      // back; the outputs still go in place.
      step.undoable = kept == 0 || kept == kFileNotFound;
    }
    if (const uint16_t error = output.files_.Replace(output.temporary_, output.target_);
        error != 0) {
      if (movedAway) {
        output.files_.Replace(step.oldFile, output.target_);
      } else if (!step.oldFile.empty()) {
        output.files_.Remove(step.oldFile);
      }
      for (auto back = placed.rbegin(); back != placed.rend(); ++back) {
        if (!back->undoable) continue;
        FileSystem& files = back->output->files_;
        if (back->oldFile.empty()) {
          // A new name: the new file goes back to its temporary, removed with it.
          files.Replace(back->output->target_, back->output->temporary_);
        } else {
          // Should this fail, the old file stays under its second name rather than be lost.
          files.Replace(back->oldFile, back->output->target_);
        }
      }
      RaiseStop(error, where);
    }
    placed.push_back(std::move(step));
  }
  for (Placed& step : placed) {
    if (!step.oldFile.empty()) step.output->files_.Remove(step.oldFile);
    ForgetTemporary(step.output->temporary_);
    step.output->temporary_.clear();
  }
  // The renames reach the disk too. The outputs are in place by now, so a
  // folder that cannot be synced is no reason to report a failure.
  for (OutputFile* output : waiting) {
    if (output->syncFolder_) output->files_.SyncFolderOf(output->target_);
    output->syncFolder_ = false;
  }
}

bool OutputExists(const std::string& name, FileSystem& files) {
  FileStatus status;
  return files.StatusOfName(name, status) == 0 && status.kind != FileKind::Directory;
}

bool AreOneFile(const std::string& a, const std::string& b, FileSystem& files) {
  FileStatus first;
  FileStatus second;
  return files.StatusOfName(a, first) == 0 && files.StatusOfName(b, second) == 0 &&
         first.identity == second.identity;
}

}  // namespace c64
