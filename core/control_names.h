// Control codes and graphics by name: the bytes no PC editor can show (colour
// and cursor codes, reverse on and off, function keys, the graphics typed with
// C= and SHIFT) written as a name in braces, `{clr}`, as listings on the web
// and in magazines write them. One table serves both directions: the lister
// writes the first name of a code, the packer reads every spelling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace c64 {

struct ControlName {
  uint8_t code;
  std::string_view name;  // matched without regard to case
  bool written;           // the one name the lister writes for the code
};

inline constexpr char kNameOpen = '{';
inline constexpr char kNameClose = '}';
// Outside a name, `~` stands for the machine's pi, 0xFF, as web listings write it.
inline constexpr char kPiSign = '~';
inline constexpr uint8_t kPiCode = 0xFF;

// The names most listings on the web use first (the ones written), then the
// other spellings of other tools and magazines, read as well.
inline constexpr ControlName kControlNames[] = {
    // Written, in code order.
    {0x03, "stop", true},
    {0x05, "wht", true},
    {0x08, "dish", true},
    {0x09, "ensh", true},
    {0x0D, "return", true},
    {0x0E, "swlc", true},
    {0x11, "down", true},
    {0x12, "rvon", true},
    {0x13, "home", true},
    {0x14, "del", true},
    {0x1B, "esc", true},
    {0x1C, "red", true},
    {0x1D, "rght", true},
    {0x1E, "grn", true},
    {0x1F, "blu", true},
    {0x81, "orng", true},
    {0x85, "f1", true},
    {0x86, "f3", true},
    {0x87, "f5", true},
    {0x88, "f7", true},
    {0x89, "f2", true},
    {0x8A, "f4", true},
    {0x8B, "f6", true},
    {0x8C, "f8", true},
    {0x8D, "sret", true},
    {0x8E, "swuc", true},
    {0x90, "blk", true},
    {0x91, "up", true},
    {0x92, "rvof", true},
    {0x93, "clr", true},
    {0x94, "inst", true},
    {0x95, "brn", true},
    {0x96, "lred", true},
    {0x97, "gry1", true},
    {0x98, "gry2", true},
    {0x99, "lgrn", true},
    {0x9A, "lblu", true},
    {0x9B, "gry3", true},
    {0x9C, "pur", true},
    {0x9D, "left", true},
    {0x9E, "yel", true},
    {0x9F, "cyn", true},
    {0xA1, "CBM-K", true},
    {0xA2, "CBM-I", true},
    {0xA3, "CBM-T", true},
    {0xA4, "CBM-@", true},
    {0xA5, "CBM-G", true},
    {0xA6, "CBM-+", true},
    {0xA7, "CBM-M", true},
    {0xA8, "CBM-POUND", true},
    {0xA9, "SHIFT-POUND", true},
    {0xAA, "CBM-N", true},
    {0xAB, "CBM-Q", true},
    {0xAC, "CBM-D", true},
    {0xAD, "CBM-Z", true},
    {0xAE, "CBM-S", true},
    {0xAF, "CBM-P", true},
    {0xB0, "CBM-A", true},
    {0xB1, "CBM-E", true},
    {0xB2, "CBM-R", true},
    {0xB3, "CBM-W", true},
    {0xB4, "CBM-H", true},
    {0xB5, "CBM-J", true},
    {0xB6, "CBM-L", true},
    {0xB7, "CBM-Y", true},
    {0xB8, "CBM-U", true},
    {0xB9, "CBM-O", true},
    {0xBA, "SHIFT-@", true},
    {0xBB, "CBM-F", true},
    {0xBC, "CBM-C", true},
    {0xBD, "CBM-X", true},
    {0xBE, "CBM-V", true},
    {0xBF, "CBM-B", true},
    {0xC0, "SHIFT-*", true},
    {0xDB, "SHIFT-+", true},
    {0xDC, "CBM--", true},
    {0xDD, "SHIFT--", true},
    {0xDF, "CBM-*", true},
    // Read only.
    {0xFF, "pi", false},
    {0x01, "CTRL-A", false},
    {0x02, "CTRL-B", false},
    {0x04, "CTRL-D", false},
    {0x06, "CTRL-F", false},
    {0x07, "CTRL-G", false},
    {0x0B, "CTRL-K", false},
    {0x0C, "CTRL-L", false},
    {0x0F, "CTRL-O", false},
    {0x10, "CTRL-P", false},
    {0x15, "CTRL-U", false},
    {0x16, "CTRL-V", false},
    {0x17, "CTRL-W", false},
    {0x18, "CTRL-X", false},
    {0x19, "CTRL-Y", false},
    {0x1A, "CTRL-Z", false},
    {0x05, "white", false},
    {0x08, "up/lo lock on", false},
    {0x09, "up/lo lock off", false},
    {0x0E, "lower case", false},
    {0x12, "rvs on", false},
    {0x12, "rvson", false},
    {0x12, "reverse on", false},
    {0x14, "delete", false},
    {0x1D, "right", false},
    {0x1E, "green", false},
    {0x1F, "blue", false},
    {0x20, "space", false},
    {0x81, "orange", false},
    {0x8D, "shift return", false},
    {0x8E, "upper case", false},
    {0x90, "black", false},
    {0x92, "rvs off", false},
    {0x92, "rvsoff", false},
    {0x92, "reverse off", false},
    {0x93, "clear", false},
    {0x94, "insert", false},
    {0x95, "brown", false},
    {0x96, "pink", false},
    {0x96, "lt.red", false},
    {0x96, "lig.red", false},
    {0x97, "grey1", false},
    {0x97, "grey 1", false},
    {0x97, "dark gray", false},
    {0x98, "grey2", false},
    {0x98, "grey 2", false},
    {0x98, "gray", false},
    {0x99, "lt green", false},
    {0x99, "lig.green", false},
    {0x99, "light green", false},
    {0x9A, "lt.blue", false},
    {0x9A, "lig.blue", false},
    {0x9A, "light blue", false},
    {0x9B, "grey3", false},
    {0x9B, "grey 3", false},
    {0x9B, "light gray", false},
    {0x9C, "purple", false},
    {0x9E, "yellow", false},
    {0x9F, "cyan", false},
    {0xA0, "SHIFT-SPACE", false},
    {0xC1, "SHIFT-A", false},
    {0xC2, "SHIFT-B", false},
    {0xC3, "SHIFT-C", false},
    {0xC4, "SHIFT-D", false},
    {0xC5, "SHIFT-E", false},
    {0xC6, "SHIFT-F", false},
    {0xC7, "SHIFT-G", false},
    {0xC8, "SHIFT-H", false},
    {0xC9, "SHIFT-I", false},
    {0xCA, "SHIFT-J", false},
    {0xCB, "SHIFT-K", false},
    {0xCC, "SHIFT-L", false},
    {0xCD, "SHIFT-M", false},
    {0xCE, "SHIFT-N", false},
    {0xCF, "SHIFT-O", false},
    {0xD0, "SHIFT-P", false},
    {0xD1, "SHIFT-Q", false},
    {0xD2, "SHIFT-R", false},
    {0xD3, "SHIFT-S", false},
    {0xD4, "SHIFT-T", false},
    {0xD5, "SHIFT-U", false},
    {0xD6, "SHIFT-V", false},
    {0xD7, "SHIFT-W", false},
    {0xD8, "SHIFT-X", false},
    {0xD9, "SHIFT-Y", false},
    {0xDA, "SHIFT-Z", false},
    {0xDE, "SHIFT-^", false},
    {0xDE, "CBM-^", false},
};

// What the text between `{` and `}` stands for: `count` times `code`. A count
// of 0 means the text is no name.
struct NameMeaning {
  uint8_t code = 0;
  uint8_t count = 0;
};

// Reads the text between the braces of a name, without regard to case: a
// name of the table, `$x` or `$xx` (hexadecimal), `N` (decimal, 0 to 255),
// `N name` or `name*N` (N from 1 to 255 times the name's byte).
NameMeaning ReadControlName(std::string_view text);

// The name the lister writes for a byte, empty when it has none (the byte is
// then written as `{$xx}`).
std::string_view WrittenNameOf(uint8_t code);

// How the lister writes a byte that is no keyword there, with names: the
// letters mapped back, 0x20-0x40 and 0x5B-0x5F as they are, pi as `~`, and
// every other byte in braces, by its name or as `{$xx}`. Always printable
// ASCII, and read back by ReadControlName as the same byte.
std::string_view NamedByteText(uint8_t byte);

}  // namespace c64
