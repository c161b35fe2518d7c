// A typed line of a listing as the machine's screen editor reads it: the
// line number, the body with its names and characters, the tokenizer; and
// what the first bytes of a listing say about its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/control_names.h"
#include "core/convert_options.h"
#include "core/line_faults.h"

namespace c64 {

// What the first bytes of a listing say about its text: a UTF-16 file (it
// starts with a byte-order mark of UTF-16) is refused before anything is
// read, since read as bytes every line of it is garbage. A UTF-8 byte-order
// mark is skipped by the packer.
enum class ListingStart { NeedMore, Utf16, Text };
ListingStart CheckListingStart(std::string_view firstBytes);
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Whether an input is a program file rather than a listing, by its first
// kListingHeadSize bytes (or all of them, when it is shorter): it starts
// with the load address that BasList lists, or holds a 00 byte, which no
// text listing holds.
inline constexpr size_t kListingHeadSize = 256;
bool IsProgramFileStart(std::string_view head);

// One source line (not empty, not blank) as NAME.bas and NAME.out receive
// it, into `line`: the number text and one space, then the body in program
// form. Spaces and tabs before the number and spaces at the end go first, as
// the machine's screen editor drops them from a typed line; a number needs
// no space after it. With names, each name in braces (and `~`) becomes its
// bytes, read as one unit (with bracket names, each of Ahoy!'s brackets
// too), and a character beyond ASCII the one the machine shows for it. A
// fault found in the text (a 00 byte, a stray byte in the code, a name that
// is none) leaves `line` undefined; the format's own rules are
// EncodeProgramLine's. Keeps its buffers from line to line.
class SourceLineConverter {
 public:
  explicit SourceLineConverter(const PackOptions& options) : options_(options) {}
  // `typed`, when given, receives the accepted line as typed: the number
  // text and the body, names as their bytes, letters mapped, nothing read as
  // a keyword. `stored`, when given, receives the body as the machine stores
  // the typed line: its spaces kept as -s keeps them, whether or not -s is
  // given (what the magazines' line codes are computed over).
  FaultPlace Convert(std::string_view sourceLine, std::string& line, std::string* typed = nullptr,
                     std::string* stored = nullptr);
  // The body alone as the tokenizer leaves it, for a check that needs no
  // more: each name as one kNamePlace, letters as typed (in the usual
  // case), no line number.
  FaultPlace TokenizeLine(std::string_view sourceLine, std::string& tokenized);

  // Where the parts of the line last converted stand in the line given,
  // counted in bytes from 0: its number, and its body as typed (the blanks
  // before the body as stored among it, `bodyBlanks` of them).
  struct LineParts {
    size_t numberAt = 0;
    size_t numberSize = 0;
    size_t bodyAt = 0;
    size_t bodyBlanks = 0;
  };
  const LineParts& Parts() const { return parts_; }
  // Where the byte `offset` of that body as typed (each name as its bytes,
  // as the typed line holds it) stands in the line given: for any byte of a
  // name, the name's first; past the body, the body's end.
  size_t SourceOffsetOfTyped(size_t offset) const;
  // The bytes of that body as typed.
  size_t TypedBodySize() const;

 private:
  // A name, or a character read as typed, as it went into the body.
  struct PlacedName {
    uint8_t code;
    uint8_t count;
    bool typed;     // in the body as `count` characters, not as a kNamePlace
    size_t place;   // where it stands in the body as placed
    size_t offset;  // of its text in the body as typed
    size_t width;   // bytes of its text
  };
  FaultPlace Tokenize(std::string_view sourceLine, std::string& line, std::string_view& number,
                      std::string* typed, std::string* stored);
  FaultPlace PlaceNames(std::string_view body, std::string& placed);
  FaultPlace PlaceCharacter(std::string_view body, size_t at, std::string& placed);
  // The units of the name whose text is `width` bytes at `start`.
  FaultPlace PlaceUnits(size_t start, size_t width, std::string& placed);
  size_t TypedOffsetOf(size_t place) const;
  void ExpandNames(std::string& body);

  PackOptions options_;
  LineParts parts_;
  size_t bodySize_ = 0;   // bytes of the body in the line given
  bool repeats_ = false;  // a name stands for more than one byte
  std::vector<PlacedName> names_;
  std::vector<NameUnit> units_;
  std::string swapped_;
  std::string expanded_;
};

// A line of spaces and tabs alone is skipped, like an empty line.
bool IsBlankLine(std::string_view sourceLine);

// With names, a line whose first character other than spaces is `;` is a
// comment, skipped like an empty line.
bool IsCommentLine(std::string_view sourceLine);

}  // namespace c64
