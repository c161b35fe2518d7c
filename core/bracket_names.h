// Ahoy!'s notation for the keys in its listings: a word in brackets,
// `[CLEAR]`, `[DOWN]`, `[s A]`, and a repeat, `[3"[DOWN]"]` or `[5" "]`.
// Ahoy! printed brackets in remarks as well (`[1=FASTEST]`), so a bracket
// that names no key stays as its characters. Read only where a listing is
// checked against Ahoy!'s codes, whose readers typed from these pages.
#pragma once

#include <cstdint>

#include "core/control_names.h"

namespace c64 {

inline constexpr char kBracketOpen = '[';
inline constexpr char kBracketClose = ']';
// Around what a repeat repeats: `[3"[DOWN]"]`.
inline constexpr char kRepeatQuote = '"';

// Ahoy!'s words, as its key tables gave them. The function keys have the
// machine's codes, as in braces (F2 is 89, not 86). EP, the pound sign, and
// UPARROW are keys by name, read as the character typed.
inline constexpr ControlName kBracketNames[] = {
    {0x05, "WHITE", NameSource::AhoyBrackets},    {0x11, "DOWN", NameSource::AhoyBrackets},
    {0x12, "RVSON", NameSource::AhoyBrackets},    {0x13, "HOME", NameSource::AhoyBrackets},
    {0x1C, "RED", NameSource::AhoyBrackets},      {0x1D, "RIGHT", NameSource::AhoyBrackets},
    {0x1E, "GREEN", NameSource::AhoyBrackets},    {0x1F, "BLUE", NameSource::AhoyBrackets},
    {0x81, "ORANGE", NameSource::AhoyBrackets},   {0x85, "F1", NameSource::AhoyBrackets},
    {0x86, "F3", NameSource::AhoyBrackets},       {0x87, "F5", NameSource::AhoyBrackets},
    {0x88, "F7", NameSource::AhoyBrackets},       {0x89, "F2", NameSource::AhoyBrackets},
    {0x8A, "F4", NameSource::AhoyBrackets},       {0x8B, "F6", NameSource::AhoyBrackets},
    {0x8C, "F8", NameSource::AhoyBrackets},       {0x90, "BLACK", NameSource::AhoyBrackets},
    {0x91, "UP", NameSource::AhoyBrackets},       {0x92, "RVSOFF", NameSource::AhoyBrackets},
    {0x93, "CLEAR", NameSource::AhoyBrackets},    {0x94, "INSERT", NameSource::AhoyBrackets},
    {0x95, "BROWN", NameSource::AhoyBrackets},    {0x96, "LTRED", NameSource::AhoyBrackets},
    {0x97, "GRAY1", NameSource::AhoyBrackets},    {0x98, "GRAY2", NameSource::AhoyBrackets},
    {0x99, "LTGREEN", NameSource::AhoyBrackets},  {0x9A, "LTBLUE", NameSource::AhoyBrackets},
    {0x9B, "GRAY3", NameSource::AhoyBrackets},    {0x9C, "PURPLE", NameSource::AhoyBrackets},
    {0x9D, "LEFT", NameSource::AhoyBrackets},     {0x9E, "YELLOW", NameSource::AhoyBrackets},
    {0x9F, "CYAN", NameSource::AhoyBrackets},     {0xA0, "SS", NameSource::AhoyBrackets},
    {0x5C, "EP", NameSource::AhoyBrackets, true}, {0x5E, "UPARROW", NameSource::AhoyBrackets, true},
};
// Besides its words, Ahoy! wrote the keys after C= and SHIFT as the braces'
// short forms do: `[c A]`, `[s A]`.
inline constexpr std::string_view kBracketKeyPrefixes[] = {"c ", "s "};

}  // namespace c64
