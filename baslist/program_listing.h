// One program listed into its outputs, as BasList lists a program file and
// each program of a disk image: NAME.txt, and before it NAME.ref for Ahoy!'s
// codes; refused, asked about, written and put in place through the run's
// output set, then the NOTE lines on the listing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "core/codes/checksums.h"
#include "core/codes/line_codes.h"
#include "core/convert.h"
#include "files/files.h"
#include "run/output_set.h"
#include "run/questions.h"
#include "run/run_outcome.h"

namespace baslist {

// How every program of a run is listed: the options, -k ALG, -f.
struct HowListed {
  c64::ListOptions options;
  const c64::ChecksumInfo* checksum = nullptr;     // -k ALG
  c64::Replacing replacing = c64::Replacing::Ask;  // -f
};

class ProgramListing {
 public:
  // The outputs named after `name` (a name part: NAME.txt, NAME.ref).
  ProgramListing(std::string_view name, const HowListed& how, c64::Console& console,
                 const c64::FilePorts& files, c64::RunOutcome& outcome);

  // The refusals and the questions: false when nothing is to be written
  // (said, or NAME.txt declined).
  bool Settle(const c64::InputFile& input);
  // Whether a question was asked.
  bool Asked() const { return outputs_.Asked(); }

  // Lists what `feed` hands on (its pieces to the function it is given,
  // which returns whether more is wanted), the figure on `progressRow`, and
  // puts the outputs in place: the lines before a cut too.
  c64::ListEnd List(int progressRow, uint64_t inputSize,
                    const std::function<void(const std::function<bool(std::string_view)>&)>& feed);
  // After the listing: the NOTE on the bytes after the program's end, of the
  // `bytesRead` of its file, and the summary.
  void WriteNotes(uint64_t bytesRead) const;

 private:
  const HowListed& how_;
  c64::Console& console_;
  c64::OutputSet outputs_;
  std::optional<size_t> tableAt_;
  size_t listingAt_;
  uint64_t bytesConsumed_ = 0;
  c64::EditorBreakingLines editorBreaking_;
};

}  // namespace baslist
