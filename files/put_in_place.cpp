#include "files/put_in_place.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "files/waits.h"
#include "ports/process.h"
#include "stop/stop.h"

namespace c64 {

namespace {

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

void OutputPlacement::KeepOld(OutputFile& output) {
  FileSystem& files = output.Ports().system;
  Step step{&output, {}};
  uint16_t kept = files.LinkBeside(output.TargetName(), step.oldFile);
  if (kept != 0 && kept != kFileNotFound) {
    // The link is refused (a file system without links, a file of another
    // owner under protected links): the old file moves aside instead, and
    // comes back should anything fail.
    kept = files.RenameBeside(output.TargetName(), step.oldFile);
    step.movedAway = kept == 0;
  }
  if (kept != 0) step.oldFile.clear();
  step.undoable = kept == 0 || kept == kFileNotFound;
  kept_ = std::move(step);
}

uint16_t OutputPlacement::Replace(OutputFile& output) {
  Step step = kept_ && kept_->output == &output ? std::move(*kept_) : Step{&output, {}};
  kept_.reset();
  FileSystem& files = output.Ports().system;
  const uint16_t error = files.Replace(output.TemporaryName(), output.TargetName());
  if (error != 0) {
    if (step.movedAway) {
      files.Replace(step.oldFile, output.TargetName());
    } else if (!step.oldFile.empty()) {
      files.Remove(step.oldFile);
    }
    return error;
  }
  placed_.push_back(std::move(step));
  return 0;
}

void OutputPlacement::Undo() {
  for (auto back = placed_.rbegin(); back != placed_.rend(); ++back) {
    if (!back->undoable) continue;
    OutputFile& output = *back->output;
    FileSystem& files = output.Ports().system;
    if (back->oldFile.empty()) {
      files.Replace(output.TargetName(), output.TemporaryName());
    } else {
      files.Replace(back->oldFile, output.TargetName());
    }
  }
  placed_.clear();
}

void OutputPlacement::Commit() {
  for (Step& step : placed_) {
    if (!step.oldFile.empty()) step.output->Ports().system.Remove(step.oldFile);
    step.output->ForgetPlacedTemporary();
  }
  for (Step& step : placed_) {
    if (step.output->TakeFolderSync())
      step.output->Ports().system.SyncFolderOf(step.output->TargetName());
  }
  placed_.clear();
}

void PutInPlace(std::span<OutputFile* const> outputs, const LateOutput* late,
                const std::source_location& where) {
  for (OutputFile* output : outputs) output->Close(where);
  const auto waitingOutputs = [&] {
    std::vector<OutputFile*> waiting;
    for (OutputFile* output : outputs) {
      if (!output->TemporaryName().empty()) waiting.push_back(output);
    }
    return waiting;
  };
  std::vector<OutputFile*> waiting = waitingOutputs();
  if (waiting.empty() && late == nullptr) return;
  // Another run putting the same names in place waits until this one has
  // made all its renames: never its NAME.out beside this run's NAME.bas. A
  // late output is made from what its file holds under the lock, so that
  // what another run put there meanwhile stays.
  const FilePorts& ports = waiting.empty() ? late->ports : waiting.front()->Ports();
  FolderLocks locks(ports);
  if (waiting.size() > 1 || late != nullptr) {
    std::vector<std::string> names;
    for (const OutputFile* output : waiting) names.push_back(output->TargetName());
    if (late != nullptr) names.push_back(ports.system.ReplacementTarget(late->name));
    locks.Take(names, where);
  }
  if (late != nullptr) {
    late->make();
    for (OutputFile* output : outputs) output->Close(where);
    waiting = waitingOutputs();
  }
  if (waiting.empty()) return;
  // An output put in place before the last one keeps its old file under a
  // second name until every rename has been made, so that a failed rename
  // can give the folder back as it was: never a new NAME.out beside an old
  // NAME.bas. No signal comes between a rename and the forgetting of its
  // temporary.
  const SignalsHeld held(waiting.front()->Ports().process);
  OutputPlacement placement;
  for (size_t i = 0; i < waiting.size(); ++i) {
    OutputFile& output = *waiting[i];
    if (i + 1 < waiting.size()) placement.KeepOld(output);
    if (const uint16_t error = placement.Replace(output); error != 0) {
      placement.Undo();
      RaiseStop(error, where);
    }
  }
  placement.Commit();
}

}  // namespace c64
