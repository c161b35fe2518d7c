// What the machine will do with a packed line that its listing does not
// show: a line too long to be typed into the machine's editor, a jump to a
// line the program has not, two names that the machine reads as one
// variable. They ride along the packing loop as its line hook and change
// nothing that is packed; the console's report, its summary and the page
// all take their words from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert_options.h"
#include "core/line_hooks.h"

namespace c64 {

// In the order a line's warnings at one column are said.
enum class WarningKind : uint8_t {
  TooLongToType,  // more keys than the machine's editor takes
  NoSuchLine,     // a jump to a line the program has not
  OneVariable,    // a name the machine reads as an earlier one
};

// The keys the machine's editor takes for one line: two rows of 40.
inline constexpr size_t kEditorLineKeys = 80;

struct LineWarning {
  WarningKind kind = WarningKind::TooLongToType;
  uint64_t textLine = 0;     // counted from 1, every text line counted
  uint64_t column = 0;       // the byte in that line, from 1
  uint64_t width = 0;        // bytes from the column on that the warning is about
  uint64_t inputOffset = 0;  // where the text line starts in the input
  uint64_t inputLength = 0;  // its length without the line end
  std::string text;
  bool operator==(const LineWarning&) const = default;
};

// What the reasons report of -v writes before a warning's words, after its
// place: `NAME:LINE:COLUMN: warning: TEXT`.
inline constexpr std::string_view kWarningWord = "warning: ";

// The words of each warning. `typed` and `abbreviated` count keys (an
// abbreviated count over kEditorLineKeys is not said); a jump's keyword is
// as the listing writes it and its number as the machine reads it; the
// names as the listing writes them.
std::string TooLongText(size_t typed, size_t abbreviated);
std::string NoSuchLineText(std::string_view keyword, std::string_view number);
std::string OneVariableText(std::string_view name, std::string_view earlier, uint16_t earlierLine,
                            std::string_view key);

// The line hook that finds the warnings, handing each line on to `inner`
// (the line codes' check, or none) first.
class LineWarnings final : public PackLineHook {
 public:
  explicit LineWarnings(const PackOptions& options, PackLineHook* inner = nullptr);

  std::string_view Before(std::string_view sourceLine, uint64_t textLine) override;
  // What it needs of a line as typed it reads through AcceptedLine::keys, for
  // the few lines that have a warning or a jump forward.
  bool WantsTyped() const override { return inner_ != nullptr && inner_->WantsTyped(); }
  bool WantsStored() const override { return inner_ != nullptr && inner_->WantsStored(); }
  void Accepted(const AcceptedLine& line, std::string& listingLine) override;

  // Once the packer has finished: the jumps forward checked against the
  // whole program, and every warning in listing order (by text line, then
  // column, then kind).
  const std::vector<LineWarning>& Finish();
  const std::vector<LineWarning>& Warnings() const { return warnings_; }

 private:
  // What the scan of a line found that needs its place in the text line:
  // the `ordinal`th name or jump of the line, with its warning's text (a
  // jump's but for its keyword as written).
  struct Placing {
    size_t ordinal;
    WarningKind kind;
    uint32_t target;
    std::string text;  // a name's warning; a jump's number
  };
  struct Spelling {
    std::string name;  // in the program's bytes, `$` or `%` included
    uint16_t line;     // the program line it was first used in
  };
  struct PendingJump {
    uint32_t target;
    LineWarning warning;
  };
  struct FirstPass;
  struct PlacingPass;

  // Each byte of the line's body as stored, with where it was typed.
  size_t MapStoredToTyped(std::string_view stored, std::string_view typed, size_t start);
  void PlaceWarnings(const AcceptedLine& line, size_t typed);
  LineWarning At(WarningKind kind, const AcceptedLine& line, size_t storedAt,
                 size_t storedEnd) const;
  std::string NameText(std::string_view programBytes) const;

  PackOptions options_;
  PackLineHook* inner_;
  std::vector<bool> present_;  // the program's line numbers
  uint16_t number_ = 0;        // of the line at hand
  std::vector<PendingJump> forward_;
  std::vector<uint16_t>
      keyEntries_;  // by a name's key: 0, or one more than its place in spellings_
  std::vector<std::vector<Spelling>> spellings_;
  std::vector<Placing> placings_;  // of the line at hand
  std::vector<size_t> typedOf_;    // of the line at hand, when it is placed
  std::string name_;
  std::string digits_;
  std::vector<LineWarning> warnings_;
};

}  // namespace c64
