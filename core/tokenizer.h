// The line tokenizer: reads a line body from left to right, as the machine
// reads a typed line. Keywords and abbreviations outside strings, remarks and
// DATA items become their one-byte codes, and spaces and tabs outside them go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace c64 {

// What the code of a tokenized body (every byte outside strings, remarks and
// DATA items) holds. A stray byte is one the machine would read as something
// other than what was typed: an upper-case letter (a shifted letter, or once
// mapped even a keyword code), a control byte, or a byte from 0x80 up that
// came from the text rather than from a keyword (0xFF, the machine's pi,
// aside). A listing typed in capitals or a curly quote pasted from a web page
// gives one.
enum class BodyCode : uint8_t { Clean, StrayByte };

// The byte 00 stands for a control-code name (control_names.h) in a body
// read with names: one unit that no keyword is read into or across, kept as
// it is, taken as written wherever it stands. A body holding a 00 of its own
// is invalid before it is read.
inline constexpr char kNamePlace = '\0';

struct TokenizedBody {
  BodyCode code = BodyCode::Clean;
  size_t firstStray = 0;  // StrayByte: where the first one stood in the body given
};

// Tokenizes a line body in place, in one reading from left to right. At each
// place the first keyword or abbreviation in code order that starts there
// becomes its code and the reading goes on after it. A double quote copies
// everything through the closing quote, or to the end of the body; after the
// code of rem the rest of the body is copied; after the code of data
// everything up to the first colon outside double quotes. Any other space or
// tab goes (or, with the spaces kept, stays as a space), and any other byte
// is kept. The body never grows.
enum class Spaces : uint8_t { Dropped, Kept };
TokenizedBody TokenizeBody(std::string& body, Spaces spaces = Spaces::Dropped);

// A body that TokenizeBody left clean with the spaces kept, made the body it
// leaves with them dropped: the spaces in code go, in place. (In a clean
// body every byte of code from 0x80 up is a keyword's code, or pi.)
void DropSpacesInCode(std::string& tokenized);

}  // namespace c64
