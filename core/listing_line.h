// One program line as BasList writes it: the line number, a space and the
// body as text. With names the line is written so that BASPACK reads it back
// to the same bytes: remarks and DATA items are written as strings are, and
// any byte that would still read back differently is written by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert_options.h"
#include "core/typed_line.h"

namespace c64 {

// Where the reading of a body stands, carried from piece to piece of a line
// that is written in pieces.
struct BodyState {
  bool inQuote = false;
  bool inRemark = false;  // after the code of rem: to the end of the line
  bool inData = false;    // after the code of data: to the first colon outside quotes
};

// Appends the listing text of (a piece of) a body: keyword codes outside
// strings, remarks and DATA items are spelled out (with -s as the keyword
// alone), every other byte goes through the letter mapping or, with names,
// is written as NamedByteText gives it. `forced`, when given, marks the bytes to be written by name
// whatever they are; `starts`, when given, receives where each byte's text
// starts in `text`; `expected`, what the tokenizer must leave of the text
// (with names): SourceLineConverter::TokenizeLine's form.
void AppendBodyText(std::string_view body, std::string& text, BodyState& state,
                    const ListOptions& options, const std::vector<uint8_t>* forced = nullptr,
                    std::vector<size_t>* starts = nullptr, std::string* expected = nullptr);

class ListingLineWriter {
 public:
  explicit ListingLineWriter(const ListOptions& options);

  // Appends line `number` with `body` (without its terminator) to `text`.
  void Append(uint16_t number, std::string_view body, std::string& text);

 private:
  static constexpr size_t kReadsBack = SIZE_MAX;
  // The body byte where `written` (the line as written), read back, first
  // differs from what must come back; kReadsBack when it does not. Without -s
  // the spaces in code do not come back.
  size_t FirstDiffering(std::string_view body, std::string_view written,
                        const std::vector<uint8_t>* forced);

  ListOptions options_;
  SourceLineConverter reader_;
  std::vector<uint8_t> forced_;  // the bytes written by name whatever they are
  std::vector<size_t> starts_;   // where each body byte's text starts in the line written
  std::string packed_;
  std::string expected_;
};

}  // namespace c64
