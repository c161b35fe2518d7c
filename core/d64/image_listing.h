// How a listing of an image takes each of its files, as `baslist IMAGE` and
// the page both list them: a BASIC program is listed, every other file gets a
// NOTE line that says why not (an entry with no sectors, as a directory's art
// has them, too), and so does a program listed only in part.
#pragma once

#include <optional>
#include <string_view>

#include "core/d64/disk_image.h"
#include "core/notes.h"

namespace c64::d64 {

struct EntryPlan {
  FileContents file;         // the file as read from the image
  std::optional<Note> note;  // it is not listed, and why
  bool cut = false;          // not listed as it is cut short: the run ends as after a cut
};

// What becomes of `entry`: listed when the plan has no note.
EntryPlan PlanEntry(std::string_view image, const DirectoryEntry& entry);

// The same for a file already read (an archive's): `file` as read.
EntryPlan PlanFile(const DirectoryEntry& entry, FileContents file);

// The note for a listing of `entry` that ended before its end marker, `file`
// as the plan read it.
Note CutListingNote(const DirectoryEntry& entry, const FileContents& file);

}  // namespace c64::d64
