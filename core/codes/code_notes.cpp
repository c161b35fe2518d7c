/*
 * Turns the results of a finished PackCodeCheck into text: CHECK lines for faults, and notes that
 * sum up the comparison or suggest another version. It reads the check's counts and changes
 * nothing, so it belongs after the last line was packed. Names are kept apart from the words
 * around them until CheckLineText joins them.
 */
#include "core/codes/code_notes.h"

#include <string>

#include "core/numbers.h"

namespace c64 {

namespace {

std::string Count(uint64_t count) {
  return NumberToText(static_cast<int64_t>(count));
}

}  // namespace

std::vector<CheckLine> CodeCheckLines(const PackCodeCheck& check, const CodeTable* table,
                                      std::string_view tableName) {
  std::vector<CheckLine> lines;
  if (table != nullptr && table->faultyRows > 0) {
    const bool more = table->faultyRows > 1;
    // This reference is done with before the loop below adds lines, which may move the vector's
    // elements.
    CheckLine& rows = lines.emplace_back();
    rows.before = "CHECK: row ";
    rows.before += Count(table->firstFaultyRow);
    if (more) {
      rows.before += " and ";
      // The first faulty row is already named, so three faulty rows starting at row 2 read "row 2
      // and 2 more rows".
      rows.before += Count(table->faultyRows - 1);
      rows.before += " more rows";
    }
    rows.before += " of ";
    rows.name = tableName;
    rows.after = more ? " are no line number and code." : " is no line number and code.";
  }
  for (const CodeMismatch& mismatch : check.Mismatches()) {
    lines.emplace_back().before = CodeMismatchMessage(mismatch, check.Info().form);
  }
  return lines;
}

std::string CheckLineText(const CheckLine& line) {
  std::string text = line.before;
  (text += line.name) += line.after;
  return text;
}

Note CodesCheckedNote(const PackCodeCheck& check, std::string_view listingName,
                      std::string_view tableName) {
  const uint64_t checked = check.Compared();
  if (checked == 0) {
    if (check.Info().form != CodeForm::TableOfRef) {
      return {"no line of `", std::string(listingName), "` has a printed code: none was checked."};
    }
    return {"no line of `", std::string(listingName), "` has a printed code (and no `",
            std::string(tableName), "` is beside it): none was checked."};
  }
  if (check.Differing() == 0) {
    return {CountOf(checked, "printed code", "printed codes") + " checked: all agree."};
  }
  return {Count(check.Differing()) + " of " + Count(checked) + " printed codes differ."};
}

std::optional<CodeAgreement> AnotherVersion(const PackCodeCheck& check) {
  // Exactly half is not enough: 80 of 160 differing stops here, 81 goes on. With nothing compared,
  // 0 <= 0 stops here too.
  if (check.Differing() * 2 <= check.Compared()) return std::nullopt;
  std::optional<CodeAgreement> best;
  for (const CodeAgreement& agreement : check.Agreements()) {
    // The strict comparison with the best so far leaves a tie to the version that comes first in
    // Agreements.
    if (agreement.agreeing * 2 > agreement.checked &&
        (!best || agreement.agreeing > best->agreeing)) {
      best = agreement;
    }
  }
  return best;
}

Note AnotherVersionNote(const CodeAgreement& agreement, std::string_view option) {
  const std::string choice =
      option.empty() ? "-k " + std::string(agreement.name) : std::string(option);
  return {"with " + choice + ", " + Count(agreement.agreeing) + " of " + Count(agreement.checked) +
          " printed codes agree: the listing was printed for that " + "version."};
}

}  // namespace c64
