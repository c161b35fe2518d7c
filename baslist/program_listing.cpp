/*
 * Writes one program's listing, and for some checksums a separate table of line codes, through a
 * shared output set. The constructor names the outputs, Settle clears them with the user, List
 * creates and fills them, and WriteNotes reports from the figures List saved.
 */
#include "baslist/program_listing.h"

#include "core/file_names.h"
#include "core/notes.h"
#include "core/summary/run_summary.h"
#include "run/console_sink.h"
#include "run/messages.h"

namespace baslist {

ProgramListing::ProgramListing(std::string_view name, const HowListed& how, c64::Console& console,
                               const c64::FilePorts& files, c64::RunOutcome& outcome)
    : how_(how), console_(console), outputs_(files, console, how.replacing, outcome) {
  // For other code forms tableAt_ stays empty and no table file is made.
  if (how.checksum != nullptr && how.checksum->form == c64::CodeForm::TableOfRef) {
    tableAt_ = outputs_.Add(c64::OutputName(name, c64::OutputKind::CodeTable));
  }
  listingAt_ = outputs_.Add(c64::OutputName(name, c64::OutputKind::Listing), /*main=*/true);
}

// Refusals come first, so no question is asked about an output that is refused anyway.
bool ProgramListing::Settle(const c64::InputFile& input) {
  return !outputs_.Refuse(input) && outputs_.Ask();
}

c64::ListEnd ProgramListing::List(
    int progressRow, uint64_t inputSize,
    const std::function<void(const std::function<bool(std::string_view)>&)>& feed) {
  console_.WriteLineEnd();
  outputs_.Create();
  c64::OutputFile& listing = *outputs_.File(listingAt_);
  c64::ConsoleSink conversion(console_, progressRow, nullptr, &listing);
  c64::Lister lister(inputSize, how_.options);
  std::optional<c64::ListCodeWriter> codes;
  // The lister holds a pointer into `codes`, which must therefore live until Finish has run.
  if (how_.checksum != nullptr) lister.SetLineHook(&codes.emplace(*how_.checksum, how_.options));
  feed([&](std::string_view piece) { return lister.Feed(piece, conversion); });
  const c64::ListEnd end = lister.Finish(conversion);
  console_.EndProgress();
  // The lines before a cut are rescued: they are put in place.
  listing.TakeBack(lister.UnfinishedBytes());
  // tableAt_ is set only when there is a checksum, so `codes` holds a writer here.
  if (c64::OutputFile* table = tableAt_ ? outputs_.File(*tableAt_) : nullptr) {
    table->Write(codes->Table());
  }
  outputs_.PutInPlace();  // NAME.ref first
  bytesConsumed_ = lister.BytesConsumed();
  editorBreaking_ = lister.EditorBreaking();
  return end;
}

// Call after List, with bytesRead no smaller than bytesConsumed_, as the unsigned difference would
// wrap: 130 read and 100 consumed leave 30 for the NOTE.
void ProgramListing::WriteNotes(uint64_t bytesRead) const {
  const std::string& name = outputs_.Name(listingAt_);
  // Machine code loaded with the program is no part of the listing: say so.
  if (const auto note = c64::BytesAfterEndNote(name, bytesRead - bytesConsumed_)) {
    c64::WriteNote(console_, *note);
  }
  c64::WriteNotes(console_,
                  c64::ListSummary(name, how_.options, editorBreaking_, c64::kConsoleOptionWords));
}

}  // namespace baslist
