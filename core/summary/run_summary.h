// The summary after a run: at most one NOTE line of each kind, in a fixed
// order, saying what went wrong and which option would have read the input
// as it was meant. The console programs and the page make them here, each
// naming its own controls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes/checksums.h"
#include "core/codes/line_codes.h"
#include "core/convert_options.h"
#include "core/line_hooks.h"
#include "core/lister.h"
#include "core/notes.h"
#include "core/packer.h"

namespace c64 {

// How a summary names the options it points to: the console's letters, or
// the page's controls.
struct OptionWords {
  std::string_view reasons;        // what names every line left out with its reason: "-v"
  std::string_view capitals;       // what reads a listing in capitals: "-u"
  std::string_view names;          // what reads and writes names: "-c"
  std::string_view codes;          // before a magazine's name, what checks its codes: "-k "
  std::string_view namesAndCodes;  // between `names` and `codes` when both are meant: " "
};

inline constexpr OptionWords kConsoleOptionWords{
    .reasons = "-v", .capitals = "-u", .names = "-c", .codes = "-k ", .namesAndCodes = " "};

// What the raw lines of a listing show, found while it is packed: a name in
// braces, Ahoy!'s brackets, printed codes at the lines' ends. It rides along
// the packing loop as its line hook, handing each line on to `inner` (the
// line codes' check, or none).
class ListingClues final : public PackLineHook {
 public:
  explicit ListingClues(PackLineHook* inner = nullptr) : inner_(inner) {}

  std::string_view Before(std::string_view sourceLine, uint64_t textLine) override;
  bool WantsTyped() const override { return inner_ != nullptr && inner_->WantsTyped(); }
  bool WantsStored() const override { return inner_ != nullptr && inner_->WantsStored(); }
  void Accepted(const AcceptedLine& line, std::string& listingLine) override;

  // The first name in braces that -c reads, as written (`{clr}`); empty when none.
  const std::string& FirstName() const { return firstName_; }
  // The first of Ahoy!'s bracket words, as written (`[CLEAR]`); empty when none.
  const std::string& FirstBracket() const { return firstBracket_; }
  // Lines that start with a number, and those of them ending in a printed
  // code of each form, with the first such code as written (`<123>`).
  struct PrintedCodes {
    uint64_t lines = 0;
    std::string first;
  };
  uint64_t NumberedLines() const { return numberedLines_; }
  const PrintedCodes& Angled() const { return angled_; }
  const PrintedCodes& Remarks() const { return remarks_; }

 private:
  PackLineHook* inner_;
  std::string firstName_;
  std::string firstBracket_;
  uint64_t numberedLines_ = 0;
  PrintedCodes angled_;
  PrintedCodes remarks_;
};

// What a packing run did, as its summary needs it.
struct PackRunFacts {
  std::string_view listingName;  // as the input was given
  PackOptions options;
  bool withReasons = false;                // -v
  const ChecksumInfo* checksum = nullptr;  // -k ALG
  LeftOutLines leftOut;
  uint64_t warnings = 0;  // the packed lines' warnings (line_warnings.h)
  const ListingClues* clues = nullptr;
  // With -k: the codes as checked, and the table they were read from (the
  // table form's NAME.ref).
  const PackCodeCheck* check = nullptr;
  std::string_view tableName;
  TypographicReading typographic;
};

// The summary's lines after packing, in their order: the lines left out,
// the warnings, capitals, names, Ahoy!'s brackets, printed codes, the codes checked,
// another version of the magazine's program, typographic characters.
std::vector<Note> PackSummary(const PackRunFacts& facts, const OptionWords& words);

// The summary's lines after listing a program into `listingName`.
std::vector<Note> ListSummary(std::string_view listingName, const ListOptions& options,
                              const EditorBreakingLines& editorBreaking, const OptionWords& words);

}  // namespace c64
