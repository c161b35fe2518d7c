// Putting finished outputs in place: the renames of PutInPlace (files.h),
// made one output at a time so that, until the last one is made, every one
// can be taken back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/files.h"

namespace c64 {

// The renames that put closed outputs' temporaries over their names, in the
// order they are made. The caller holds the signals and the folders' locks
// around them, and ends with Commit, or with Undo when a Replace failed.
class OutputPlacement {
 public:
  OutputPlacement() = default;
  OutputPlacement(const OutputPlacement&) = delete;
  OutputPlacement& operator=(const OutputPlacement&) = delete;

  // Before an output that another follows goes in place: the file it
  // replaces stays under a second name beside it until Commit, so that Undo
  // can give it back. A link where the file system allows one, else the old
  // file moved aside. Should it be kept neither way, its Replace cannot be
  // taken back; the outputs still go in place. A new name keeps nothing.
  void KeepOld(OutputFile& output);
  // Renames the temporary of `output` over its name: 0, or the rename's
  // error number, with what KeepOld did for it taken back (the old file
  // under its name again, its second name gone).
  uint16_t Replace(OutputFile& output);
  // Takes back the renames Replace made, the last first: an old file back
  // under its name, a new name back to its temporary (which the output then
  // removes). Every file is as it was, unless a rename fails here too: then
  // the old file stays under its second name rather than be lost.
  void Undo();
  // Every output is in place: the old files' second names go, the
  // temporaries are the outputs' files, and the renames reach the disk. As
  // the outputs are in place by now, a folder that cannot be synced is no
  // failure.
  void Commit();

 private:
  struct Step {
    OutputFile* output;
    std::string oldFile;     // the replaced file's second name; empty for a new name
    bool movedAway = false;  // the old file went to its second name instead of being linked
    bool undoable = false;   // its Replace can be taken back
  };

  std::optional<Step> kept_;  // KeepOld's, for the Replace that follows
  std::vector<Step> placed_;
};

}  // namespace c64
