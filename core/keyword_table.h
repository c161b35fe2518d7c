// The vocabulary of Commodore 64 BASIC V2: the one-byte codes of keywords and
// operators with their typed, abbreviated and listed forms, and the letter
// mappings between a text listing and the Commodore character set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace c64 {

struct Keyword {
  uint8_t code;
  std::string_view keyword;       // as typed in a listing, lower case
  std::string_view abbreviation;  // lower-case letters then one upper-case; "*" for none
  std::string_view listingText;   // as a listing shows it, spaces included
};

inline constexpr std::string_view kNoAbbreviation = "*";
// The machine's pi, a byte of its own that stands in code as it is typed.
inline constexpr uint8_t kPiCode = 0xFF;
// The bytes that decide where a line's code, strings, remarks and DATA items
// are: a double quote opens and closes a string, the code of rem starts a
// remark to the end of the line, the code of data DATA items to the next
// colon outside quotes.
inline constexpr uint8_t kQuoteByte = 0x22;
inline constexpr uint8_t kColonByte = 0x3A;
inline constexpr uint8_t kSpaceByte = 0x20;
inline constexpr uint8_t kRemarkCode = 0x8F;
inline constexpr uint8_t kDataCode = 0x83;
inline constexpr uint8_t kFirstKeywordCode = 0x80;
inline constexpr uint8_t kLastKeywordCode = 0xCB;

// One entry for every code from 0x80 to 0xCC, in ascending order: at each
// place of a line the tokenizer tries the keywords and abbreviations in this
// order, and the first that starts there wins. The last entry, a single
// space, is no keyword and never becomes a code.
inline constexpr std::array<Keyword, 77> kKeywordTable{{
    {0x80, "end", "eN", "end"},
    {0x81, "for", "fO", "for "},
    {0x82, "next", "nE", "next "},
    {0x83, "data", "dA", "data"},
    {0x84, "input#", "iN", "input#"},
    {0x85, "input", "*", "input"},
    {0x86, "dim", "dI", "dim "},
    {0x87, "read", "rE", "read "},
    {0x88, "let", "lE", "let "},
    {0x89, "goto", "gO", "goto "},
    {0x8A, "run", "rU", "run "},
    {0x8B, "if", "*", "if "},
    {0x8C, "restore", "reS", "restore"},
    {0x8D, "gosub", "goS", "gosub "},
    {0x8E, "return", "reT", "return"},
    {0x8F, "rem", "*", "rem"},
    {0x90, "stop", "sT", "stop"},
    {0x91, "on", "*", "on "},
    {0x92, "wait", "wA", "wait "},
    {0x93, "load", "lO", "load"},
    {0x94, "save", "sA", "save"},
    {0x95, "verify", "vE", "verify"},
    {0x96, "def", "dE", "def "},
    {0x97, "poke", "pO", "poke "},
    {0x98, "print#", "pR", "print#"},
    {0x99, "print", "?", "print "},
    {0x9A, "cont", "cO", "cont"},
    {0x9B, "list", "lI", "list "},
    {0x9C, "clr", "cL", "clr"},
    {0x9D, "cmd", "cM", "cmd "},
    {0x9E, "sys", "sY", "sys "},
    {0x9F, "open", "oP", "open "},
    {0xA0, "close", "clO", "close "},
    {0xA1, "get", "gE", "get "},
    {0xA2, "new", "nE", "new"},
    {0xA3, "tab(", "tA(", "tab("},
    {0xA4, "to", "*", " to "},
    {0xA5, "fn", "*", "fn"},
    {0xA6, "spc(", "sP(", "spc("},
    {0xA7, "then", "tH", " then "},
    {0xA8, "not", "nO", "not "},
    {0xA9, "step", "stE", " step "},
    {0xAA, "+", "*", "+"},
    {0xAB, "-", "*", "-"},
    {0xAC, "*", "*", "*"},
    {0xAD, "/", "*", "/"},
    {0xAE, "^", "*", "^"},
    {0xAF, "and", "aN", " and "},
    {0xB0, "or", "*", " or "},
    {0xB1, ">", "*", ">"},
    {0xB2, "=", "*", "="},
    {0xB3, "<", "*", "<"},
    {0xB4, "sgn", "sG", "sgn"},
    {0xB5, "int", "*", "int"},
    {0xB6, "abs", "aB", "abs"},
    {0xB7, "usr", "uS", "usr"},
    {0xB8, "fre", "fR", "fre"},
    {0xB9, "pos", "*", "pos"},
    {0xBA, "sqr", "sQ", "sqr"},
    {0xBB, "rnd", "rN", "rnd"},
    {0xBC, "log", "*", "log"},
    {0xBD, "exp", "eX", "exp"},
    {0xBE, "cos", "*", "cos"},
    {0xBF, "sin", "sI", "sin"},
    {0xC0, "tan", "*", "tan"},
    {0xC1, "atn", "aT", "atn"},
    {0xC2, "peek", "pE", "peek"},
    {0xC3, "len", "*", "len"},
    {0xC4, "str$", "stR", "str$"},
    {0xC5, "val", "vA", "val"},
    {0xC6, "asc", "aS", "asc"},
    {0xC7, "chr$", "cH", "chr$"},
    {0xC8, "left$", "leF", "left$"},
    {0xC9, "right$", "rI", "right$"},
    {0xCA, "mid$", "mI", "mid$"},
    {0xCB, "go", "*", "go"},
    {0xCC, " ", "*", ""},
}};

// True for the codes 0x80 to 0xCB; 0xCC is no keyword.
constexpr bool IsKeywordCode(uint8_t byte) {
  return byte >= kFirstKeywordCode && byte <= kLastKeywordCode;
}

// The listing text of a keyword code; empty for every other byte.
constexpr std::string_view KeywordListingText(uint8_t byte) {
  return IsKeywordCode(byte) ? kKeywordTable[byte - kFirstKeywordCode].listingText
                             : std::string_view();
}

// Listing to program: a-z become 0x41-0x5A, A-Z become 0xC1-0xDA (shifted).
constexpr uint8_t MapLetterToProgram(uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<uint8_t>(byte - 0x20);
  if (byte >= 'A' && byte <= 'Z') return static_cast<uint8_t>(byte + 0x80);
  return byte;
}

// Program to listing: 0x41-0x5A become a-z, 0xC1-0xDA become A-Z.
constexpr uint8_t MapLetterToText(uint8_t byte) {
  if (byte >= 0x41 && byte <= 0x5A) return static_cast<uint8_t>(byte + 0x20);
  if (byte >= 0xC1 && byte <= 0xDA) return static_cast<uint8_t>(byte - 0x80);
  return byte;
}

// Maps every byte of `text` to the program's character set, in place.
void MapLettersToProgram(std::string& text);

}  // namespace c64
