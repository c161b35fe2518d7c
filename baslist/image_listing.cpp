#include "baslist/image_listing.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/codes/line_codes.h"
#include "core/d64/archives.h"
#include "core/d64/disk_image.h"
#include "core/d64/image_listing.h"
#include "core/file_names.h"
#include "core/notes.h"
#include "core/numbers.h"
#include "core/program_format.h"
#include "core/summary/run_summary.h"
#include "run/console_sink.h"
#include "run/disk_image_files.h"
#include "run/line_codes_run.h"
#include "run/messages.h"
#include "run/questions.h"

namespace baslist {

namespace {

namespace d64 = c64::d64;

// One program into its listing (and with a table of line codes its NAME.ref),
// as a single program file is listed, with the NOTE for bytes after its end
// and its summary; false when the listing ended before the program's end
// marker. The figure covers the banner's last row, or the question just
// asked, as for a single program; else it takes a row of its own below what
// is shown.
bool ListProgram(const c64::InputFile& input, const std::string& program,
                 std::string_view listingName, const HowListed& how, bool firstOutput,
                 c64::Console& console, const c64::FilePorts& files, c64::RunOutcome& outcome) {
  ProgramListing listing(listingName, how, console, files, outcome);
  if (!listing.Settle(input)) return true;
  const int progressRow = console.CursorRow() - (firstOutput || listing.Asked() ? 1 : 0);
  const c64::ListEnd end =
      listing.List(progressRow, program.size(), [&](const auto& feed) { feed(program); });
  if (end == c64::ListEnd::Cut) return false;
  listing.WriteNotes(program.size());
  return true;
}

}  // namespace

namespace {

// Each file named in `entries` listed, or named in a NOTE by `plan`'s word.
template <typename Plan>
void ListFiles(const c64::InputFile& input, const std::vector<d64::DirectoryEntry>& entries,
               Plan plan, const HowListed& how, c64::Console& console, const c64::FilePorts& files,
               c64::RunOutcome& outcome) {
  outcome.Asked(0);  // an image of other files alone asks for no listing
  std::vector<std::string> taken;
  bool anyCut = false;
  bool firstOutput = true;
  for (size_t index = 0; index < entries.size(); ++index) {
    const d64::DirectoryEntry& entry = entries[index];
    const bool first = std::exchange(firstOutput, false);
    const d64::EntryPlan planned = plan(index);
    if (planned.note) {
      c64::WriteNote(console, *planned.note);
      anyCut = anyCut || planned.cut;
      continue;
    }
    const std::string listingName = d64::ListingName(entry.name, taken);
    if (ListProgram(input, planned.file.bytes, listingName, how, first, console, files, outcome)) {
      continue;
    }
    anyCut = true;
    c64::WriteNote(console, d64::CutListingNote(entry, planned.file));
  }
  // A file that could not be listed whole is named in its NOTE; every other
  // one is listed all the same.
  if (anyCut) outcome.Faulted();
}

// The first bytes of the input, enough to tell an archive.
std::string ReadStart(c64::InputFile& input) {
  std::string head;
  for (std::string_view piece;
       head.size() < d64::kArchiveSignatureSize && !(piece = input.ReadSome()).empty();) {
    head += piece;
  }
  return head;
}

}  // namespace

bool ListIfImage(c64::InputFile& input, const std::string& inputName, const HowListed& how,
                 c64::Console& console, const c64::FilePorts& files, c64::RunOutcome& outcome) {
  // A file's size tells most files from a disk image before a byte is read,
  // and its first bytes an archive; a stream (a pipe, a FIFO, a device) is
  // read up to one byte past the largest image and told by its content.
  // Typed lines are no image.
  if (input.IsTerminal()) return false;
  std::string image;
  if (input.SizeKnown() && !d64::LayoutOfSize(input.Size())) {
    image = ReadStart(input);
    if (!d64::IsArchiveStart(image)) {
      input.PutBack(std::move(image));
      return false;
    }
  }
  image += c64::ReadImageFile(input);
  if (const std::optional<d64::Archive> archive = d64::ReadArchive(image)) {
    std::vector<d64::DirectoryEntry> entries;
    for (const d64::ArchiveFile& file : archive->files) entries.push_back(file.entry);
    ListFiles(
        input, entries,
        [&](size_t index) {
          return d64::PlanFile(archive->files[index].entry, archive->files[index].contents);
        },
        how, console, files, outcome);
    return true;
  }
  if (!d64::IsImage(image)) {
    input.PutBack(std::move(image));
    return false;
  }
  const d64::Directory directory = d64::ReadDirectory(image);
  if (directory.fault.kind != d64::ImageFault::Kind::None) {
    c64::WriteBrokenImage(console, inputName, directory.fault);
    return true;
  }
  ListFiles(
      input, directory.entries,
      [&](size_t index) { return d64::PlanEntry(image, directory.entries[index]); }, how, console,
      files, outcome);
  return true;
}

}  // namespace baslist
