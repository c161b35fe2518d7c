/*
 * Decides whether a directory entry's file can be listed, and words the note when it cannot.
 * PlanEntry turns away entries that need no reading, then passes what ReadFile returns to
 * PlanFile, which judges how the bytes start. CutListingNote words the case of a listing that
 * stops early.
 */
#include "core/d64/image_listing.h"

#include <string>
#include <utility>

#include "core/numbers.h"
#include "core/program_format.h"

namespace c64::d64 {

namespace {

Note EntryNote(const DirectoryEntry& entry, std::string why) {
  return {"\"", NameAsListed(entry.name), "\" " + why};
}

// Ends in a colon and a space: the caller appends what became of the file.
std::string CutShort(const ImageFault& fault) {
  return "is cut short (" + ImageFaultText(fault) + "): ";
}

}  // namespace

EntryPlan PlanEntry(std::string_view image, const DirectoryEntry& entry) {
  EntryPlan plan;
  if (entry.Type() != FileType::Prg) {
    plan.note =
        EntryNote(entry, "is a " + std::string(FileTypeText(entry.Type())) + " file: not listed.");
    return plan;
  }
  // An entry that starts at track 0 has no sectors at all: a line of a
  // directory's art, not a broken file.
  if (entry.start.track == 0) {
    plan.note = EntryNote(entry, "is an empty entry: not listed.");
    return plan;
  }
  return PlanFile(entry, ReadFile(image, entry));
}

EntryPlan PlanFile(const DirectoryEntry& entry, FileContents file) {
  EntryPlan plan;
  // Checked here too, since PlanFile can be called without PlanEntry.
  if (entry.Type() != FileType::Prg) {
    plan.note =
        EntryNote(entry, "is a " + std::string(FileTypeText(entry.Type())) + " file: not listed.");
    return plan;
  }
  plan.file = std::move(file);
  const bool faulty = plan.file.fault.kind != ImageFault::Kind::None;
  switch (CheckProgramStart(plan.file.bytes)) {
    case ProgramStart::NeedMore:
      // With a fault, the note blames the broken chain, not the file's own length.
      plan.cut = faulty;
      plan.note = EntryNote(entry, faulty ? CutShort(plan.file.fault) + "not listed."
                                          : "holds no load address: not listed.");
      break;
    case ProgramStart::NotAProgram:
      plan.note = EntryNote(
          entry, "is stored for $" + HexWord(WordAt(plan.file.bytes, 0)) + ": not listed.");
      break;
    // No note even with a fault: it stays in `plan.file.fault`, where CutListingNote can take it
    // from.
    case ProgramStart::Program:
      break;
  }
  return plan;
}

Note CutListingNote(const DirectoryEntry& entry, const FileContents& file) {
  return EntryNote(entry, file.fault.kind != ImageFault::Kind::None
                              ? CutShort(file.fault) + "listed up to there."
                              : "ends before its end marker: listed up to there.");
}

}  // namespace c64::d64
