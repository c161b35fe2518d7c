/*
 * Puts into words why a line of a listing was left out. LineFaultReason starts from the fixed
 * phrase of LineFaultText and, when the fault's column lies within the line, works in the bytes
 * found there: a line number goes inside the phrase, a name or character after it, by way of
 * Quoted or CharacterAsNamed. FaultNamesSomething covers the same faults as the switch in
 * LineFaultReason, so the two change together. Nothing is kept between calls.
 */
#include "core/line_faults.h"

#include "core/utf8.h"

namespace c64 {

// The views point at string literals and stay valid for the whole run. Both number phrases must
// begin with "line number", because LineFaultReason inserts the number right after those words.
std::string_view LineFaultText(LineFault fault) {
  switch (fault) {
    case LineFault::None:
      return "accepted";
    case LineFault::NoNumber:
      return "no line number";
    case LineFault::NumberOutOfRange:
      return "line number out of range (0 to 63999)";
    case LineFault::NumberNotRising:
      return "line number not above the line before";
    case LineFault::EmptyBody:
      return "nothing after the line number";
    case LineFault::BodyTooLong:
      return "line longer than 250 bytes in the program";
    case LineFault::ZeroByte:
      return "a zero byte, which would end the line early";
    case LineFault::PastEndOfMemory:
      return "past the end of memory (the program would pass 0xFFFF)";
    case LineFault::StrayByte:
      return "a character outside strings that the machine would read as a code";
    case LineFault::UnknownName:
      return "unknown control-code name";
    case LineFault::UnclosedName:
      return "a { without its }";
    case LineFault::TextLineTooLong:
      return "text line longer than 1 MiB";
    case LineFault::UpperCaseLetter:
      return "an upper-case letter outside strings (a listing in capitals is read with -u)";
    case LineFault::NoCommodoreCharacter:
      return "a character that the Commodore 64 does not have";
  }
  return "";
}

namespace {

// A character as a reason names it: itself in quotes when it is printable
// or valid UTF-8 beyond ASCII, else its byte in hexadecimal.
std::string CharacterAsNamed(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const Utf8Sequence sequence = Utf8SequenceAt(text);
  // An empty text has no first byte to read, so it counts as a zero byte and is named "the byte
  // 0x00".
  const auto first = static_cast<uint8_t>(text.empty() ? 0 : text[0]);
  const bool printable = sequence.length > 1 || (first >= 0x20 && first < 0x7F);
  // C1 controls are valid two-byte sequences but show nothing, so they are named by their lead
  // byte: 0xC2 0x85 gives "the byte 0xC2".
  if (printable && !(sequence.codePoint >= 0x80 && sequence.codePoint < 0xA0)) {
    std::string quoted(1, '"');
    quoted += text.substr(0, sequence.length);
    quoted += '"';
    return quoted;
  }
  std::string byte = "the byte 0x";
  byte += kHex[first >> 4];
  byte += kHex[first & 0xF];
  return byte;
}

// Text of the line as a reason quotes it: at most kLongestQuote bytes (cut
// after a whole character, "..." after it), and every control character
// (C1 controls and bytes that are no UTF-8 included) as '?', so that a
// reason written to a terminal can never act on it.
constexpr size_t kLongestQuote = 40;

std::string Quoted(std::string_view text) {
  std::string quoted;
  size_t at = 0;
  while (at < text.size() && quoted.size() < kLongestQuote) {
    const Utf8Sequence sequence = Utf8SequenceAt(text.substr(at));
    const bool control = sequence.length == 0 || sequence.codePoint < 0x20 ||
                         (sequence.codePoint >= 0x7F && sequence.codePoint < 0xA0);
    if (control) {
      quoted += '?';
      // One byte on, whatever the sequence's length: for a byte that is no UTF-8 the length is 0,
      // and adding it would loop forever. The C1 control 0xC2 0x85 therefore gives two question
      // marks, the second for the continuation byte left alone.
      ++at;
    } else {
      quoted += text.substr(at, sequence.length);
      at += sequence.length;
    }
  }
  if (at < text.size()) quoted += "...";
  return quoted;
}

}  // namespace

std::string LineFaultReason(const FaultPlace& fault, std::string_view line) {
  std::string reason(LineFaultText(fault.fault));
  // Column 0 stands for the whole line. The upper bound keeps substr from throwing; a width that
  // runs past the end is merely cut there.
  const bool placed = fault.column >= 1 && fault.column <= line.size();
  const std::string_view named =
      placed ? line.substr(static_cast<size_t>(fault.column - 1), static_cast<size_t>(fault.width))
             : std::string_view();
  switch (fault.fault) {
    case LineFault::NumberOutOfRange:
    case LineFault::NumberNotRising:
      if (placed) {
        const size_t after = std::string_view("line number").size();
        // Both inserts go to the same place, so the space put in second ends up before the number:
        // 64000 gives "line number 64000 out of range (0 to 63999)".
        reason.insert(after, named);
        reason.insert(after, 1, ' ');
      }
      break;
    case LineFault::UnknownName:
    case LineFault::UnclosedName:
      if (placed) (reason += ": ") += Quoted(named);
      break;
    case LineFault::StrayByte:
    case LineFault::UpperCaseLetter:
    case LineFault::NoCommodoreCharacter:
      if (placed) (reason += ": ") += CharacterAsNamed(named);
      break;
    default:
      break;
  }
  return reason;
}

// Judges without the line at hand, so a column past the line's end still gives true here, while
// LineFaultReason then adds nothing.
bool FaultNamesSomething(const FaultPlace& fault) {
  switch (fault.fault) {
    case LineFault::NumberOutOfRange:
    case LineFault::NumberNotRising:
    case LineFault::UnknownName:
    case LineFault::UnclosedName:
    case LineFault::StrayByte:
    case LineFault::UpperCaseLetter:
    case LineFault::NoCommodoreCharacter:
      return fault.column >= 1;
    default:
      return false;
  }
}

}  // namespace c64
