/*
 * Lists the BASIC programs on a disk image, each into a text file of its own. ListIfImage
 * recognizes the image by size and then by content, reads its directory and walks the entries: a
 * file that cannot be listed gets a note, and a program goes to ListProgram. ListProgram asks its
 * questions and runs the Lister over the bytes already in memory. Its result reports only a cut
 * program; cuts are gathered over the whole walk and raise one stop at the end.
 */
#include "baslist/image_listing.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/d64/disk_image.h"
#include "core/codes/line_codes.h"
#include "core/numbers.h"
#include "core/program_format.h"
#include "run/console_sink.h"
#include "run/disk_image_files.h"
#include "run/line_codes_run.h"
#include "run/messages.h"
#include "run/questions.h"

namespace baslist {

namespace {

namespace d64 = c64::d64;

// `why` completes a sentence that begins with the quoted name, as in "NAME" holds no load address:
// not listed.
void WriteNote(c64::Console& console, const d64::DirectoryEntry& entry, std::string_view why) {
  c64::WriteNote(console, "\"", d64::NameAsListed(entry.name), "\" " + std::string(why));
}

// One program into its listing (and with a table of line codes its NAME.ref),
// as a single program file is listed; false when the listing ended before
// the program's end marker. The figure covers the banner's last row, or the
// question just asked, as for a single program; else it takes a row of its
// own below what is shown.
bool ListProgram(const c64::InputFile& input, const std::string& program,
                 const std::string& outputName, const ImageListing& how, bool firstOutput,
                 c64::Console& console, const c64::FilePorts& files) {
  // A refused or declined listing counts as true, because false is kept for a cut program and
  // would make the whole run end with a stop.
  if (c64::RefuseOutputOverInput(input, outputName, console)) return true;
  const bool withTable = how.checksum != nullptr && how.checksum->form == c64::CodeForm::TableOfRef;
  const std::string tableName = c64::CodeTableName(outputName);
  if (withTable &&
      (c64::RefuseOutputOverInput(input, tableName, console) ||
       c64::RefuseOutputsThatAreOneFile(tableName, outputName, console, files.system))) {
    return true;
  }
  // An existing output means that MayReplace has a question to put. This is noted before the call
  // because it decides below which row the progress figure takes.
  bool asked = withTable && c64::OutputExists(tableName, files.system);
  const bool writeTable = withTable && c64::MayReplace(tableName, console, files.system);
  asked = c64::OutputExists(outputName, files.system) || asked;
  if (!c64::MayReplace(outputName, console, files.system)) return true;
  // With the cursor on row 10, the first output or one just asked about shows its figure on row 9.
  // A later one without a question uses row 10 itself, so that it does not write over the text
  // above.
  const int progressRow = console.CursorRow() - (firstOutput || asked ? 1 : 0);
  console.WriteLineEnd();
  c64::OutputFile table(files);
  if (writeTable) table.Create(tableName);
  c64::OutputFile listing(files);
  listing.Create(outputName);
  c64::ConsoleSink conversion(console, progressRow, nullptr, &listing);
  c64::Lister lister(program.size(), how.options);
  std::optional<c64::ListCodeWriter> codes;
  if (how.checksum != nullptr) lister.SetLineHook(&codes.emplace(*how.checksum, how.options));
  // The whole program is in memory, so one Feed is enough and its answer about wanting more is not
  // needed.
  lister.Feed(program, conversion);
  const c64::ListEnd end = lister.Finish(conversion);
  listing.TakeBack(lister.UnfinishedBytes());
  if (writeTable) table.Write(codes->Table());
  c64::PutInPlace({&table, &listing});  // NAME.ref first
  return end != c64::ListEnd::Cut;
}

}  // namespace

bool ListIfImage(c64::InputFile& input, const std::string& inputName, const ImageListing& how,
                 c64::Console& console, const c64::FilePorts& files) {
  // The size is tested before any byte is read, so an ordinary program file leaves here with its
  // input untouched.
  if (!d64::LayoutOfSize(input.Size())) return false;
  const std::string image = c64::ReadImageFile(input);
  // A file can have the size of an image without being one. Its bytes have been read by now, so it
  // is opened anew for the caller to read from the start.
  if (!d64::IsImage(image)) {
    input.Close();
    input.Open(inputName);
    return false;
  }
  const d64::Directory directory = d64::ReadDirectory(image);
  // A broken image still counts as handled: with false the caller would go on to read it as a
  // program file.
  if (directory.fault.kind != d64::ImageFault::Kind::None) {
    c64::WriteBrokenImage(console, inputName, directory.fault);
    return true;
  }
  // Kept across the loop so that ListingName knows the names given to earlier entries.
  std::vector<std::string> taken;
  bool anyCut = false;
  bool firstOutput = true;
  for (const d64::DirectoryEntry& entry : directory.entries) {
    // Only the first directory entry counts as first, even if it is skipped: its note has then
    // moved the cursor on, and the next program must not cover that note.
    const bool first = std::exchange(firstOutput, false);
    if (entry.Type() != d64::FileType::Prg) {
      WriteNote(console, entry,
                "is a " + std::string(d64::FileTypeText(entry.Type())) + " file: not listed.");
      continue;
    }
    const d64::FileContents file = d64::ReadFile(image, entry);
    const c64::ProgramStart start = c64::CheckProgramStart(file.bytes);
    // A fault keeps a file from being listed only if it leaves too few bytes for the load address.
    // With more bytes the readable part goes through the tests below and is listed.
    if (start == c64::ProgramStart::NeedMore && file.fault.kind != d64::ImageFault::Kind::None) {
      WriteNote(console, entry,
                "is cut short (" + d64::ImageFaultText(file.fault) + "): not listed.");
      anyCut = true;
    } else if (start == c64::ProgramStart::NeedMore) {
      WriteNote(console, entry, "holds no load address: not listed.");
    } else if (start == c64::ProgramStart::NotAProgram) {
      WriteNote(console, entry,
                "is stored for $" + c64::HexWord(c64::WordAt(file.bytes, 0)) + ": not listed.");
    } else {
      const std::string outputName = d64::ListingName(entry.name, taken) + ".txt";
      const bool complete = ListProgram(input, file.bytes, outputName, how, first, console, files);
      // A fault behind the program's end marker did the listing no harm and gets no note.
      if (complete) continue;
      anyCut = true;
      if (file.fault.kind != d64::ImageFault::Kind::None) {
        WriteNote(console, entry,
                  "is cut short (" + d64::ImageFaultText(file.fault) + "): listed up to there.");
      } else {
        WriteNote(console, entry, "ends before its end marker: listed up to there.");
      }
    }
  }
  // A program cut short ends the run as a cut program file does, once every
  // other one is listed.
  if (anyCut) c64::RaiseStop(c64::kReadPastEnd, std::source_location::current());
  return true;
}

}  // namespace baslist
