// The tokenized program file a Commodore 64 loads, defined once for the
// writer and the reader: the load address 01 08, then the program lines as
// they lie in memory from 0x0801 on (link to the next line, line number, body,
// terminator 00), then the end marker 00 00. Words are stored low byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace c64 {

inline constexpr uint16_t kLoadAddress = 0x0801;
inline constexpr uint8_t kLoadAddressLow = kLoadAddress & 0xFF;
inline constexpr uint8_t kLoadAddressHigh = kLoadAddress >> 8;
inline constexpr std::string_view kLoadAddressBytes{"\x01\x08", 2};
inline constexpr std::string_view kEndMarker{"\0\0", 2};
inline constexpr uint8_t kLineTerminator = 0x00;
inline constexpr int32_t kHighestLineNumber = 63999;
// A line with link, number and terminator must fit in 255 bytes.
inline constexpr size_t kLongestBody = 250;
// The address space ends at 0xFFFF: the end marker after the last line must
// still lie below 0x10000, so no line may end above 0xFFFD.
inline constexpr uint32_t kAddressSpaceEnd = 0x10000;

// Appends a 16-bit word, low byte first.
inline void AppendWord(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline uint16_t WordAt(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

// What stands before a line's body: the link, the address just after the
// line's terminator, where the next line or the end marker begins; then the
// line number. A link of 0 is the end marker, which has no line number.
struct LineHeader {
  static constexpr size_t kLinkSize = 2;
  static constexpr size_t kSize = 4;

  uint16_t link = 0;
  uint16_t lineNumber = 0;

  static bool IsEndMarker(std::string_view linkBytes) { return WordAt(linkBytes, 0) == 0; }
  static LineHeader Read(std::string_view headerBytes) {
    return {WordAt(headerBytes, 0), WordAt(headerBytes, kLinkSize)};
  }
  void AppendTo(std::string& out) const {
    AppendWord(out, link);
    AppendWord(out, lineNumber);
  }
};
inline constexpr size_t kLineOverhead = LineHeader::kSize + 1;  // and the terminator

// What the first bytes of a file say about it: only a file stored for
// 0x0801, the start of BASIC, holds a program.
enum class ProgramStart { NeedMore, NotAProgram, Program };
ProgramStart CheckProgramStart(std::string_view firstBytes);

// Carried from line to line through one conversion into a program file.
struct WriterState {
  uint16_t nextAddress = kLoadAddress;  // where the next line or the end marker begins
  int32_t lastLineNumber = -1;          // number of the last accepted line; -1 before the first
  uint64_t errorCount = 0;              // invalid lines reported so far
};

// Why a line is left out of the program. The first group is the format's own
// rules (EncodeProgramLine); the rest are found while the text is read.
enum class LineFault : uint8_t {
  None,
  NoNumber,              // the text before the first space is no number
  NumberOutOfRange,      // below 0 or above 63999
  NumberNotRising,       // not above the number of the last accepted line
  EmptyBody,             // nothing after the number: the machine cannot hold such a line
  BodyTooLong,           // more than 250 bytes of program
  ZeroByte,              // a 00 byte, which would end the line early
  PastEndOfMemory,       // the line and the end marker would pass 0xFFFF
  StrayByte,             // a byte the machine would read as something else (tokenizer.h)
  UnknownName,           // braces around no name of control_names.h
  UnclosedName,          // a `{` without its `}`
  TextLineTooLong,       // over 1 MiB of text, not kept
  UpperCaseLetter,       // an upper-case letter in code: a listing in capitals, read without -u
  NoCommodoreCharacter,  // with names, a character beyond ASCII the machine has not
};

// Checks one converted line ("number body", not empty) against the
// line-number rules and the limits of the format. An accepted line (None) has
// its program-line bytes appended to `out`; an invalid one counts in
// `errorCount`. Line numbers run from 0 to 63999, each above the last.
LineFault EncodeProgramLine(std::string_view line, WriterState& state, std::string& out);

}  // namespace c64
