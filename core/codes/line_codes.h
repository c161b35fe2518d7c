// The magazines' line codes beside a conversion: on packing, the printed
// codes taken off the lines (or from a table) and compared with the codes of
// the lines as packed; on listing, each line's code written beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes/checksums.h"
#include "core/convert.h"
#include "core/line_hooks.h"

namespace c64 {

// A line whose code differs from the one printed for it.
struct CodeMismatch {
  uint16_t lineNumber = 0;
  uint8_t typed = 0;
  uint8_t printed = 0;
  bool operator==(const CodeMismatch&) const = default;
};

// "CHECK: line N: typed XX, printed YY.", the codes as the magazine prints them.
std::string CodeMismatchMessage(const CodeMismatch& mismatch, CodeForm form);

// How many of the printed codes checked another version of the magazine's
// program agrees with: a listing printed for that version shows as one whose
// codes mostly differ, but mostly agree with that version's.
struct CodeAgreement {
  std::string_view name;  // the other version, as -k names it
  uint64_t agreeing = 0;
  uint64_t checked = 0;
  bool operator==(const CodeAgreement&) const = default;
};

// Every code is computed over the line as the machine stores it, its spaces
// kept (AcceptedLine::stored), whether or not -s is given.
class PackCodeCheck final : public PackLineHook {
 public:
  // `table` (not owned, may be null) gives the printed codes of the table
  // form; the other forms take them off the lines.
  PackCodeCheck(const ChecksumInfo& checksum, const CodeTable* table);

  std::string_view Before(std::string_view sourceLine, uint64_t textLine) override;
  bool WantsTyped() const override { return checksum_.checksum == Checksum::Compute; }
  bool WantsStored() const override { return wantsStored_; }
  void Accepted(const AcceptedLine& line, std::string& listingLine) override;

  const ChecksumInfo& Info() const { return checksum_; }
  const std::vector<CodeMismatch>& Mismatches() const { return mismatches_; }
  // Accepted lines that had a printed code to compare with.
  uint64_t Compared() const { return compared_; }
  // Of those, the lines whose code differs.
  uint64_t Differing() const { return mismatches_.size(); }
  // The magazine's other versions (OtherVersions), each with the printed
  // codes it agrees with.
  std::vector<CodeAgreement> Agreements() const;

 private:
  struct OtherVersion {
    Checksum checksum;
    QuoteMode quote;
    uint64_t agreeing = 0;
  };

  const ChecksumInfo& checksum_;
  const CodeTable* table_;
  std::optional<uint8_t> printed_;  // taken off the line at hand
  QuoteMode quote_;
  std::vector<CodeMismatch> mismatches_;
  uint64_t compared_ = 0;
  std::vector<OtherVersion> others_;
  bool wantsStored_ = false;  // this code or another version's counts spaces
};

class ListCodeWriter final : public ListLineHook {
 public:
  // `options`: how the listing is written (-c, -u, -s), as it will be
  // packed again.
  ListCodeWriter(const ChecksumInfo& checksum, const ListOptions& options)
      : checksum_(checksum),
        options_(options),
        converter_(PackOptions{.withNames = options.withNames,
                               .upperCase = options.upperCase,
                               .keepSpaces = options.keepSpaces,
                               .bracketNames = options.bracketNames}) {}

  void StartLine(uint16_t number) override;
  void Body(std::string_view bytes) override;
  void EndLine(std::string& listingLine) override;

  // The table form's rows (`10 AP` and CR LF), for NAME.ref.
  const std::string& Table() const { return table_; }

 private:
  const ChecksumInfo& checksum_;
  ListOptions options_;
  SourceLineConverter converter_;
  uint16_t number_ = 0;
  std::string body_;
  QuoteMode quote_;
  std::string table_;
  std::string scratch_;
  std::string stored_;
};

}  // namespace c64
