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
    CheckLine rows{"CHECK: row " + Count(table->firstFaultyRow), std::string(tableName), {}};
    if (table->faultyRows > 1) rows.before += " and " + Count(table->faultyRows - 1) + " more rows";
    rows.before += " of ";
    rows.after = table->faultyRows > 1 ? " are" : " is";
    rows.after += " no line number and code.";
    lines.push_back(std::move(rows));
  }
  for (const CodeMismatch& mismatch : check.Mismatches()) {
    lines.push_back({CodeMismatchMessage(mismatch, check.Info().form)});
  }
  return lines;
}

std::string CheckLineText(const CheckLine& line) {
  return line.before + line.name + line.after;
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
  if (check.Differing() * 2 <= check.Compared()) return std::nullopt;
  std::optional<CodeAgreement> best;
  for (const CodeAgreement& agreement : check.Agreements()) {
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
