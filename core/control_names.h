// Control codes and graphics by name: the bytes no PC editor can show (colour
// and cursor codes, reverse on and off, function keys, the graphics typed with
// C= and SHIFT) written as a name in braces, `{clr}`, as listings on the web
// and in magazines write them. One table serves both directions: the lister
// writes the first name of a code, the packer reads every spelling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/keyword_table.h"

namespace c64 {

// Where a spelling comes from. The lister writes the names of the first group,
// the ones most listings on the web use; the others are read as well.
enum class NameSource : uint8_t {
  Written,       // web listings: the one name written for each code
  OtherTools,    // other tools' and magazines' spellings
  ListingTools,  // two listing tools, Ahoy! and COMPUTE!: keys after C=, SHIFT or CTRL, keys by
                 // name
  Compute,       // COMPUTE!'s short names
  AhoyEarly,     // Ahoy!'s two-letter names, until 10/84
  AhoyBrackets,  // Ahoy!'s words in brackets (bracket_names.h), read only with its codes
};

struct ControlName {
  uint8_t code;
  std::string_view name;  // matched without regard to case
  NameSource source;
  // A key by name (the pound sign, the arrows): read as that character typed,
  // so that an arrow up outside strings is the power operator.
  bool typed = false;
  constexpr bool Written() const { return source == NameSource::Written; }
};

inline constexpr char kNameOpen = '{';
inline constexpr char kNameClose = '}';
// Outside a name, `~` stands for the machine's pi, 0xFF, as web listings write it.
inline constexpr char kPiSign = '~';

// The names most listings on the web use first (the ones written), then the
// other spellings of other tools and magazines, read as well.
inline constexpr ControlName kControlNames[] = {
    // Written, in code order.
    {0x03, "stop", NameSource::Written},
    {0x05, "wht", NameSource::Written},
    {0x08, "dish", NameSource::Written},
    {0x09, "ensh", NameSource::Written},
    {0x0D, "return", NameSource::Written},
    {0x0E, "swlc", NameSource::Written},
    {0x11, "down", NameSource::Written},
    {0x12, "rvon", NameSource::Written},
    {0x13, "home", NameSource::Written},
    {0x14, "del", NameSource::Written},
    {0x1B, "esc", NameSource::Written},
    {0x1C, "red", NameSource::Written},
    {0x1D, "rght", NameSource::Written},
    {0x1E, "grn", NameSource::Written},
    {0x1F, "blu", NameSource::Written},
    {0x81, "orng", NameSource::Written},
    {0x85, "f1", NameSource::Written},
    {0x86, "f3", NameSource::Written},
    {0x87, "f5", NameSource::Written},
    {0x88, "f7", NameSource::Written},
    {0x89, "f2", NameSource::Written},
    {0x8A, "f4", NameSource::Written},
    {0x8B, "f6", NameSource::Written},
    {0x8C, "f8", NameSource::Written},
    {0x8D, "sret", NameSource::Written},
    {0x8E, "swuc", NameSource::Written},
    {0x90, "blk", NameSource::Written},
    {0x91, "up", NameSource::Written},
    {0x92, "rvof", NameSource::Written},
    {0x93, "clr", NameSource::Written},
    {0x94, "inst", NameSource::Written},
    {0x95, "brn", NameSource::Written},
    {0x96, "lred", NameSource::Written},
    {0x97, "gry1", NameSource::Written},
    {0x98, "gry2", NameSource::Written},
    {0x99, "lgrn", NameSource::Written},
    {0x9A, "lblu", NameSource::Written},
    {0x9B, "gry3", NameSource::Written},
    {0x9C, "pur", NameSource::Written},
    {0x9D, "left", NameSource::Written},
    {0x9E, "yel", NameSource::Written},
    {0x9F, "cyn", NameSource::Written},
    {0xA1, "CBM-K", NameSource::Written},
    {0xA2, "CBM-I", NameSource::Written},
    {0xA3, "CBM-T", NameSource::Written},
    {0xA4, "CBM-@", NameSource::Written},
    {0xA5, "CBM-G", NameSource::Written},
    {0xA6, "CBM-+", NameSource::Written},
    {0xA7, "CBM-M", NameSource::Written},
    {0xA8, "CBM-POUND", NameSource::Written},
    {0xA9, "SHIFT-POUND", NameSource::Written},
    {0xAA, "CBM-N", NameSource::Written},
    {0xAB, "CBM-Q", NameSource::Written},
    {0xAC, "CBM-D", NameSource::Written},
    {0xAD, "CBM-Z", NameSource::Written},
    {0xAE, "CBM-S", NameSource::Written},
    {0xAF, "CBM-P", NameSource::Written},
    {0xB0, "CBM-A", NameSource::Written},
    {0xB1, "CBM-E", NameSource::Written},
    {0xB2, "CBM-R", NameSource::Written},
    {0xB3, "CBM-W", NameSource::Written},
    {0xB4, "CBM-H", NameSource::Written},
    {0xB5, "CBM-J", NameSource::Written},
    {0xB6, "CBM-L", NameSource::Written},
    {0xB7, "CBM-Y", NameSource::Written},
    {0xB8, "CBM-U", NameSource::Written},
    {0xB9, "CBM-O", NameSource::Written},
    {0xBA, "SHIFT-@", NameSource::Written},
    {0xBB, "CBM-F", NameSource::Written},
    {0xBC, "CBM-C", NameSource::Written},
    {0xBD, "CBM-X", NameSource::Written},
    {0xBE, "CBM-V", NameSource::Written},
    {0xBF, "CBM-B", NameSource::Written},
    {0xC0, "SHIFT-*", NameSource::Written},
    {0xDB, "SHIFT-+", NameSource::Written},
    {0xDC, "CBM--", NameSource::Written},
    {0xDD, "SHIFT--", NameSource::Written},
    {0xDF, "CBM-*", NameSource::Written},
    // Read only.
    {0xFF, "pi", NameSource::OtherTools},
    {0x01, "CTRL-A", NameSource::OtherTools},
    {0x02, "CTRL-B", NameSource::OtherTools},
    {0x04, "CTRL-D", NameSource::OtherTools},
    {0x06, "CTRL-F", NameSource::OtherTools},
    {0x07, "CTRL-G", NameSource::OtherTools},
    {0x0B, "CTRL-K", NameSource::OtherTools},
    {0x0C, "CTRL-L", NameSource::OtherTools},
    {0x0F, "CTRL-O", NameSource::OtherTools},
    {0x10, "CTRL-P", NameSource::OtherTools},
    {0x15, "CTRL-U", NameSource::OtherTools},
    {0x16, "CTRL-V", NameSource::OtherTools},
    {0x17, "CTRL-W", NameSource::OtherTools},
    {0x18, "CTRL-X", NameSource::OtherTools},
    {0x19, "CTRL-Y", NameSource::OtherTools},
    {0x1A, "CTRL-Z", NameSource::OtherTools},
    {0x05, "white", NameSource::OtherTools},
    {0x08, "up/lo lock on", NameSource::OtherTools},
    {0x09, "up/lo lock off", NameSource::OtherTools},
    {0x0E, "lower case", NameSource::OtherTools},
    {0x12, "rvs on", NameSource::OtherTools},
    {0x12, "rvson", NameSource::OtherTools},
    {0x12, "reverse on", NameSource::OtherTools},
    {0x14, "delete", NameSource::OtherTools},
    {0x1D, "right", NameSource::OtherTools},
    {0x1E, "green", NameSource::OtherTools},
    {0x1F, "blue", NameSource::OtherTools},
    {0x20, "space", NameSource::OtherTools},
    {0x81, "orange", NameSource::OtherTools},
    {0x8E, "upper case", NameSource::OtherTools},
    {0x90, "black", NameSource::OtherTools},
    {0x92, "rvs off", NameSource::OtherTools},
    {0x92, "rvsoff", NameSource::OtherTools},
    {0x92, "reverse off", NameSource::OtherTools},
    {0x93, "clear", NameSource::OtherTools},
    {0x94, "insert", NameSource::OtherTools},
    {0x95, "brown", NameSource::OtherTools},
    {0x96, "pink", NameSource::OtherTools},
    {0x96, "lt.red", NameSource::OtherTools},
    {0x96, "lig.red", NameSource::OtherTools},
    {0x97, "grey1", NameSource::OtherTools},
    {0x97, "grey 1", NameSource::OtherTools},
    {0x97, "dark gray", NameSource::OtherTools},
    {0x98, "grey2", NameSource::OtherTools},
    {0x98, "grey 2", NameSource::OtherTools},
    {0x98, "gray", NameSource::OtherTools},
    {0x99, "lt green", NameSource::OtherTools},
    {0x99, "lig.green", NameSource::OtherTools},
    {0x99, "light green", NameSource::OtherTools},
    {0x9A, "lt.blue", NameSource::OtherTools},
    {0x9A, "lig.blue", NameSource::OtherTools},
    {0x9A, "light blue", NameSource::OtherTools},
    {0x9B, "grey3", NameSource::OtherTools},
    {0x9B, "grey 3", NameSource::OtherTools},
    {0x9B, "light gray", NameSource::OtherTools},
    {0x9C, "purple", NameSource::OtherTools},
    {0x9E, "yellow", NameSource::OtherTools},
    {0x9F, "cyan", NameSource::OtherTools},
    {0xA0, "SHIFT-SPACE", NameSource::OtherTools},
    {0xC1, "SHIFT-A", NameSource::OtherTools},
    {0xC2, "SHIFT-B", NameSource::OtherTools},
    {0xC3, "SHIFT-C", NameSource::OtherTools},
    {0xC4, "SHIFT-D", NameSource::OtherTools},
    {0xC5, "SHIFT-E", NameSource::OtherTools},
    {0xC6, "SHIFT-F", NameSource::OtherTools},
    {0xC7, "SHIFT-G", NameSource::OtherTools},
    {0xC8, "SHIFT-H", NameSource::OtherTools},
    {0xC9, "SHIFT-I", NameSource::OtherTools},
    {0xCA, "SHIFT-J", NameSource::OtherTools},
    {0xCB, "SHIFT-K", NameSource::OtherTools},
    {0xCC, "SHIFT-L", NameSource::OtherTools},
    {0xCD, "SHIFT-M", NameSource::OtherTools},
    {0xCE, "SHIFT-N", NameSource::OtherTools},
    {0xCF, "SHIFT-O", NameSource::OtherTools},
    {0xD0, "SHIFT-P", NameSource::OtherTools},
    {0xD1, "SHIFT-Q", NameSource::OtherTools},
    {0xD2, "SHIFT-R", NameSource::OtherTools},
    {0xD3, "SHIFT-S", NameSource::OtherTools},
    {0xD4, "SHIFT-T", NameSource::OtherTools},
    {0xD5, "SHIFT-U", NameSource::OtherTools},
    {0xD6, "SHIFT-V", NameSource::OtherTools},
    {0xD7, "SHIFT-W", NameSource::OtherTools},
    {0xD8, "SHIFT-X", NameSource::OtherTools},
    {0xD9, "SHIFT-Y", NameSource::OtherTools},
    {0xDA, "SHIFT-Z", NameSource::OtherTools},
    {0xDE, "SHIFT-^", NameSource::OtherTools},
    {0xDE, "CBM-^", NameSource::OtherTools},
    // Keys by name, read as the character typed: the pound sign, the arrows.
    {0x5C, "pound", NameSource::ListingTools, true},
    {0x5C, "ep", NameSource::ListingTools, true},
    {0x5F, "arrow left", NameSource::ListingTools, true},
    {0x5F, "left_arrow", NameSource::ListingTools, true},
    {0x5E, "arrow up", NameSource::ListingTools, true},
    {0x5E, "up_arrow", NameSource::ListingTools, true},
    {0x5E, "uparrow", NameSource::ListingTools, true},
    {0x12, "rvs", NameSource::Compute},
    {0x92, "off", NameSource::Compute},
    {0x20, "spaces", NameSource::Compute},
    {0x05, "wh", NameSource::AhoyEarly},
    {0x11, "cd", NameSource::AhoyEarly},
    {0x12, "rv", NameSource::AhoyEarly},
    {0x13, "hm", NameSource::AhoyEarly},
    {0x1C, "rd", NameSource::AhoyEarly},
    {0x1D, "cr", NameSource::AhoyEarly},
    {0x1E, "gn", NameSource::AhoyEarly},
    {0x1F, "bl", NameSource::AhoyEarly},
    {0x81, "or", NameSource::AhoyEarly},
    {0x90, "bk", NameSource::AhoyEarly},
    {0x91, "cu", NameSource::AhoyEarly},
    {0x92, "ro", NameSource::AhoyEarly},
    {0x93, "sc", NameSource::AhoyEarly},
    {0x94, "in", NameSource::AhoyEarly},
    {0x95, "br", NameSource::AhoyEarly},
    {0x96, "lr", NameSource::AhoyEarly},
    {0x97, "g1", NameSource::AhoyEarly},
    {0x98, "g2", NameSource::AhoyEarly},
    {0x99, "lg", NameSource::AhoyEarly},
    {0x9A, "lb", NameSource::AhoyEarly},
    {0x9B, "g3", NameSource::AhoyEarly},
    {0x9C, "pu", NameSource::AhoyEarly},
    {0x9D, "cl", NameSource::AhoyEarly},
    {0x9E, "yl", NameSource::AhoyEarly},
    {0x9F, "cy", NameSource::AhoyEarly},
    {0xA0, "ss", NameSource::AhoyEarly},
};

// The keys that listing tools, Ahoy! and COMPUTE! name after a prefix for
// C= (`{cm a}`, `{c a}`, `{c= a}`) or SHIFT (`{sh a}`, `{s a}`, `{shift a}`),
// with the byte each gives; 0 where the combination gives nothing. With a
// letter they give the byte of `{CBM-X}` or `{SHIFT-X}` above. (`{shift
// return}` is one of these.)
struct ShiftedKey {
  std::string_view key;
  uint8_t withCommodore;
  uint8_t withShift;
};
inline constexpr ShiftedKey kShiftedKeys[] = {
    {"@", 0xA4, 0xBA},      {"+", 0xA6, 0xDB},        {"-", 0xDC, 0xDD},
    {"*", 0xDF, 0xC0},      {"^", 0xDE, 0xDE},        {"pound", 0xA8, 0xA9},
    {"ep", 0xA8, 0xA9},     {"asterisk", 0xDF, 0xC0}, {"space", 0x00, 0xA0},
    {"return", 0x00, 0x8D}, {"up_arrow", 0x00, 0xDE},
};
inline constexpr std::string_view kCommodorePrefixes[] = {"cm ", "c ", "c= "};
inline constexpr std::string_view kShiftPrefixes[] = {"sh ", "s ", "shift "};
// `{ct a}` to `{ct z}`: the control letters 01 to 1A.
inline constexpr std::string_view kControlPrefix = "ct ";
// `{c 1}` to `{c 8}`: the colours of C= and the digits 1 to 8.
inline constexpr uint8_t kCommodoreColours[8] = {0x81, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B};

// One piece of what a name stands for: `count` times `code`, or, for a key by
// name, `count` times that character as if typed.
struct NameUnit {
  uint8_t code = 0;
  uint8_t count = 0;
  bool typed = false;
  bool operator==(const NameUnit&) const = default;
};

// Reads the text between the braces of a name, without regard to case, and
// appends what it stands for to `units`; false when it is no name (`units`
// is then as it was). The forms, tried in this order: a name of the tables,
// `$x` or `$xx` (hexadecimal), `N` (decimal, 0 to 255), `N name` or `name*N`
// (N from 1 to 255 times the name's byte); then the forms of other tools:
// a character alone (`Q`, `.`), decimals of any width (`  1`, `09`), counts
// glued to the name (`3down`) or after a colon (`down:5`), and names joined
// by commas (`clr,2down,rvson`).
bool ReadControlName(std::string_view text, std::vector<NameUnit>& units);

// Reads the bracket that starts `text` (at its `[`) in Ahoy!'s notation
// (bracket_names.h), without regard to case: a word of kBracketNames, a key
// after `c ` or `s ` as in braces, or a repeat `[N"[WORD]"]` or `[N"X"]` (N
// from 1 to 255; X one character, read as typed). Appends what it stands for
// to `units` and gives the bracket's width; 0 when it names no key (`units`
// is then as it was).
size_t ReadBracketName(std::string_view text, std::vector<NameUnit>& units);

// How the lister writes a byte that is no keyword there, with names: the
// letters mapped back, 0x20-0x40 and 0x5B-0x5F as they are, pi as `~`, and
// every other byte in braces, by its name or as `{$xx}`. Always printable
// ASCII, and read back by ReadControlName as the same byte.
std::string_view NamedByteText(uint8_t byte);
// The longest text NamedByteText gives: `{SHIFT-POUND}`.
inline constexpr size_t kLongestByteText = 13;

}  // namespace c64
