/*
 * Gathers hints while a listing is packed and turns them, with the facts of the run, into the
 * notes shown after it. ListingClues stands in the line hook chain: Before looks at each line it
 * is given, keeps the first control names and counts lines ending in printed codes, then hands the
 * line to the inner hook. PackSummary reads those clues through AddClues, so it must be called
 * after the last line has gone through. The order in which notes are pushed is the order of the
 * result. ListSummary makes the single note for the other direction, a program written as a
 * listing.
 */
#include "core/summary/run_summary.h"

#include "core/bracket_names.h"
#include "core/codes/code_notes.h"
#include "core/control_names.h"
#include "core/numbers.h"

namespace c64 {

namespace {

std::string Count(uint64_t count) {
  return NumberToText(static_cast<int64_t>(count));
}

// "N lines" or "1 line".
std::string Lines(uint64_t count) {
  return Count(count) + (count == 1 ? " line" : " lines");
}

// Blanks before the number are skipped, so "  10 print" counts as a numbered line; a line that is
// empty or all blanks gives npos and does not.
bool StartsWithNumber(std::string_view line) {
  const size_t at = line.find_first_not_of(" \t");
  return at != std::string_view::npos && line[at] >= '0' && line[at] <= '9';
}

// The first name in braces of `line` that names a code, as written.
std::string_view FindName(std::string_view line) {
  std::vector<NameUnit> units;
  // After braces that hold no name, the search resumes one character past the opening brace, not
  // past the closing one. In `a{b{c}` the text `b{c` is tried first, then `c`.
  for (size_t open = line.find('{'); open != std::string_view::npos;
       open = line.find('{', open + 1)) {
    const size_t close = line.find('}', open + 1);
    // With no closing brace after this opening one, there is none after a later one either, so the
    // search can end here.
    if (close == std::string_view::npos) return {};
    if (ReadControlName(line.substr(open + 1, close - open - 1), units)) {
      return line.substr(open, close - open + 1);
    }
  }
  return {};
}

// The first of Ahoy!'s bracket words in `line`, as written.
std::string_view FindBracket(std::string_view line) {
  std::vector<NameUnit> units;
  for (size_t open = line.find(kBracketOpen); open != std::string_view::npos;
       open = line.find(kBracketOpen, open + 1)) {
    // ReadBracketName is given the whole rest of the line and tells by its width where the word
    // ends; 0 means that none starts here.
    if (const size_t width = ReadBracketName(line.substr(open), units); width > 0) {
      return line.substr(open, width);
    }
  }
  return {};
}

// The printed code of `form` that `line` ends in, as written; empty when none.
std::string_view PrintedCodeOf(std::string_view line, CodeForm form) {
  const PrintedCode printed = TakeOffPrintedCode(form, line);
  if (!printed.code) return {};
  // TakeOffPrintedCode gives the line without its code, so the code as written is what stands
  // behind that shorter line. If the rest is "  <123> ", the result is "<123>".
  std::string_view tail = line.substr(printed.line.size());
  // For a rest that is empty or all spaces the search gives npos; the minimum turns that into the
  // full size, as remove_prefix must not go past the end.
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  return tail.substr(0, tail.find_last_not_of(" \t") + 1);
}

void CountPrintedCode(std::string_view line, CodeForm form, ListingClues::PrintedCodes& codes) {
  const std::string_view code = PrintedCodeOf(line, form);
  if (code.empty()) return;
  // Only the first code found is kept, as the sample the note quotes; later ones just raise the
  // count.
  if (codes.lines++ == 0) codes.first = code;
}

// Whether printed codes end enough of the lines to be the listing's own.
bool EndsLines(const ListingClues::PrintedCodes& codes, uint64_t numberedLines) {
  // At least three lines and at least half of the numbered ones: 4 of 7 is enough, 3 of 7 is not
  // (6 < 7), and neither is 2 of 4, though that is half.
  return codes.lines >= 3 && codes.lines * 2 >= numberedLines;
}

Note AboutListing(std::string_view before, std::string_view name, std::string_view after) {
  Note note;
  note.before.reserve(before.size() + 1);
  (note.before += before) += '`';
  note.name = name;
  note.after.reserve(after.size() + 1);
  (note.after += '`') += after;
  return note;
}

}  // namespace

std::string_view ListingClues::Before(std::string_view sourceLine, uint64_t textLine) {
  // Names are looked for in every line until one is found, numbered or not; after that the test
  // for empty keeps the first and spares the search.
  if (firstName_.empty()) firstName_ = FindName(sourceLine);
  if (firstBracket_.empty()) firstBracket_ = FindBracket(sourceLine);
  if (StartsWithNumber(sourceLine)) {
    ++numberedLines_;
    // A printed code ends its line: `<nnn>` a `>`, `:rem nnn` a digit.
    const size_t last = sourceLine.find_last_not_of(" \t");
    const char end = last == std::string_view::npos ? ' ' : sourceLine[last];
    // The last character decides which form is tried, so a line counts for one form at most and
    // other lines are spared the full reading.
    if (end == '>') CountPrintedCode(sourceLine, CodeForm::Angled, angled_);
    if (end >= '0' && end <= '9') CountPrintedCode(sourceLine, CodeForm::Remark, remarks_);
  }
  // The clues are taken from the line before the inner hook can change it, and what the inner hook
  // returns is what gets packed.
  return inner_ != nullptr ? inner_->Before(sourceLine, textLine) : sourceLine;
}

void ListingClues::Accepted(const AcceptedLine& line, std::string& listingLine) {
  // Nothing is counted here: Before runs ahead of the conversion, so lines that are then left out
  // of the program count as clues too.
  if (inner_ != nullptr) inner_->Accepted(line, listingLine);
}

namespace {

// Notes 3 to 5: what the raw lines show.
void AddClues(const PackRunFacts& facts, const ListingClues& clues, const OptionWords& words,
              std::vector<Note>& notes);

}  // namespace

std::vector<Note> PackSummary(const PackRunFacts& facts, const OptionWords& words) {
  std::vector<Note> notes;
  const std::string_view name = facts.listingName;
  const LeftOutLines& leftOut = facts.leftOut;
  if (!facts.withReasons && leftOut.count > 0) {
    notes.push_back(AboutListing(
        Lines(leftOut.count) + " of ", name,
        (leftOut.count == 1 ? " was" : " were") + std::string(" left out, the first is line ") +
            Count(leftOut.firstTextLine) + " of the file: " + std::string(words.reasons) +
            " names each with its reason."));
  }
  if (!facts.withReasons && facts.warnings > 0) {
    notes.push_back(AboutListing(
        Count(facts.warnings) + (facts.warnings == 1 ? " warning for " : " warnings for "), name,
        ": " + std::string(words.reasons) + " lists them."));
  }
  // At least half of the lines left out must have failed for a capital: 3 of 6 gives the note, 2
  // of 5 does not. The test for a count above 0 is needed, since 0 * 2 >= 0 would hold for a run
  // that left nothing out.
  if (!facts.options.upperCase && leftOut.count > 0 && leftOut.inCapitals * 2 >= leftOut.count) {
    notes.push_back(AboutListing("", name,
                                 " is typed in capitals, as magazines printed listings: " +
                                     std::string(words.capitals) + " reads it."));
  }
  if (const ListingClues* clues = facts.clues) AddClues(facts, *clues, words, notes);
  if (facts.check != nullptr) {
    notes.push_back(CodesCheckedNote(*facts.check, name, facts.tableName));
    if (const auto another = AnotherVersion(*facts.check)) {
      notes.push_back(AnotherVersionNote(*another, std::string(words.codes).append(another->name)));
    }
  }
  if (auto typographic = TypographicNote(name, facts.typographic)) {
    notes.push_back(std::move(*typographic));
  }
  return notes;
}

namespace {

void AddClues(const PackRunFacts& facts, const ListingClues& clues, const OptionWords& words,
              std::vector<Note>& notes) {
  const std::string_view name = facts.listingName;
  if (!facts.options.withNames && !clues.FirstName().empty()) {
    notes.push_back(AboutListing("", name,
                                 " writes control codes by name (" + clues.FirstName() +
                                     "): " + std::string(words.names) + " reads them."));
  }
  // When the chosen checksum belongs to listings that use brackets, the advice to choose one is
  // not given; without a checksum this is false.
  const bool ahoyCodes = facts.checksum != nullptr && ListingsUseBrackets(facts.checksum->checksum);
  if (!ahoyCodes && !clues.FirstBracket().empty()) {
    const std::string codes(words.codes);
    notes.push_back(AboutListing("", name,
                                 " writes control codes in brackets, as Ahoy! printed them (" +
                                     clues.FirstBracket() + "): " + std::string(words.names) +
                                     std::string(words.namesAndCodes) + codes +
                                     "ahoy2 reads them (ahoy1 for 4/84-5/84, ahoy3 from 5/87)."));
  }
  if (facts.checksum == nullptr) {
    const std::string codes(words.codes);
    // One note at most: if both forms reach the bound, as with 3 and 3 of 6 numbered lines, the
    // angled form wins.
    if (EndsLines(clues.Angled(), clues.NumberedLines())) {
      notes.push_back(AboutListing("the lines of ", name,
                                   " end in 64'er's printed codes (" + clues.Angled().first +
                                       "): " + codes + "64er checks them (" + codes +
                                       "64er3 from 10/86)."));
    } else if (EndsLines(clues.Remarks(), clues.NumberedLines())) {
      notes.push_back(AboutListing("the lines of ", name,
                                   " end in COMPUTE!'s printed codes (" + clues.Remarks().first +
                                       "): " + codes + "compute checks them."));
    }
  }
}

}  // namespace

std::vector<Note> ListSummary(std::string_view listingName, const ListOptions& options,
                              const EditorBreakingLines& editorBreaking, const OptionWords& words) {
  std::vector<Note> notes;
  if (!options.withNames && editorBreaking.count > 0) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    // The high four bits give the first digit and the low four the second, so a byte of 13 is
    // shown as 0x0D, with its leading zero.
    const std::string byte{'0', 'x', kHex[editorBreaking.firstByte >> 4],
                           kHex[editorBreaking.firstByte & 0xF]};
    notes.push_back(AboutListing(Lines(editorBreaking.count) + " of ", listingName,
                                 (editorBreaking.count == 1 ? " holds" : " hold") +
                                     std::string(" bytes that a text editor splits or cuts (") +
                                     byte + "): " + std::string(words.names) +
                                     " writes them by name."));
  }
  return notes;
}

}  // namespace c64
