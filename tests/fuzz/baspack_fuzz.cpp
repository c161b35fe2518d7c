// BASPACK's conversion of an arbitrary listing into a program file, with and
// without names, which must parse back: every link is the address just after
// its line, line numbers rise from 0 to 63999, bodies are 1 to 250 bytes
// without 00, and the end marker is last and lies below 0x10000. NAME.out
// holds exactly the accepted lines, and the NOTE on BASIC memory comes for
// exactly the programs that end above it. With names, a `{` always opens a
// name: none is left in a program whose text cannot spell the byte 0x7B by
// name.
#include <cstdlib>
#include <optional>
#include <string>

#include "core/convert.h"
#include "core/notes.h"

namespace {

size_t CheckProgramFile(const std::string& file, bool bodiesHoldNoBrace) {
  if (file.size() < 4 || c64::WordAt(file, 0) != c64::kLoadAddress) std::abort();
  size_t at = 2;
  size_t lines = 0;
  int32_t lastNumber = -1;
  for (;; ++lines) {
    if (at + 2 > file.size()) std::abort();
    if (c64::LineHeader::IsEndMarker(std::string_view(file).substr(at))) break;
    if (at + c64::LineHeader::kSize > file.size()) std::abort();
    const auto [link, number] = c64::LineHeader::Read(std::string_view(file).substr(at));
    if (number <= lastNumber || number > c64::kHighestLineNumber) std::abort();
    if (link > 0xFFFE) std::abort();  // the end marker must fit after it
    lastNumber = number;
    const size_t terminator = file.find('\0', at + c64::LineHeader::kSize);
    if (terminator == std::string::npos) std::abort();
    const size_t bodyLength = terminator - (at + c64::LineHeader::kSize);
    if (bodyLength == 0 || bodyLength > c64::kLongestBody) std::abort();
    const std::string_view body(file.data() + at + c64::LineHeader::kSize, bodyLength);
    if (bodiesHoldNoBrace && body.find('{') != std::string_view::npos) std::abort();
    // The address of a file byte k is 0x07FF + k.
    if (link != 0x07FF + terminator + 1) std::abort();
    at = terminator + 1;
  }
  if (at + 2 != file.size()) std::abort();
  return lines;
}

// Whether a name of the listing may spell 0x7B: as a number ({$7b},
// {123}), or as the character itself, a `{` inside a name's text ({{},
// {3 {}, {a,{}). A name ends at its `}` and never runs past its line.
bool MaySpellBrace(std::string_view listing) {
  if (listing.find_first_of("$1") != std::string_view::npos) return true;
  bool inName = false;
  for (const char c : listing) {
    if (c == '{') {
      if (inName) return true;
      inName = true;
    } else if (c == '}' || c == '\r' || c == '\n') {
      inName = false;
    }
  }
  return false;
}

void CheckPacking(std::string_view listing, bool withNames) {
  const size_t size = listing.size();
  const c64::PackResult packed = c64::Pack(listing, {.withListing = true, .withNames = withNames});
  const bool spellsNoBrace = !MaySpellBrace(listing);
  const size_t lines = CheckProgramFile(packed.program, withNames && spellsNoBrace);
  // The NOTE after the run: exactly when the end marker ends above 0x9FFF
  // (the byte k of the file is at 0x07FF + k), with the program's size.
  const size_t programSize = packed.program.size() - c64::kLoadAddressBytes.size();
  const std::optional<c64::Note> note = c64::BasicMemoryNote("p.bas", programSize);
  if (note.has_value() != (0x07FF + packed.program.size() > 0x9FFF)) std::abort();
  if (note && c64::NoteText(*note).find(" needs " + std::to_string(programSize) + " bytes") ==
                  std::string::npos) {
    std::abort();
  }
  size_t listed = 0;
  for (size_t at = 0; (at = packed.listing.find("\r\n", at)) != std::string::npos; at += 2)
    ++listed;
  if (listed != lines) std::abort();
  int32_t lastPercent = -1;
  uint64_t lastError = 0;
  for (const c64::Event& event : packed.events) {
    if (event.kind == c64::Event::Kind::Progress) {
      if (event.percent < lastPercent || event.percent > 100) std::abort();
      lastPercent = event.percent;
    } else {
      if (event.errorCount != lastError + 1) std::abort();
      if (event.sourceOffset + event.sourceLength > size) std::abort();
      lastError = event.errorCount;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  CheckPacking(listing, false);
  CheckPacking(listing, true);
  return 0;
}
