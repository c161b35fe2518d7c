// How many columns a terminal gives a character.
#pragma once

#include <cstdint>

namespace c64 {

// The columns a terminal gives a code point, as xterm and tmux apply Unicode
// 15.0 without asking any locale: 0 for combining marks, format characters
// such as the zero-width space and joiners, variation selectors and the
// byte-order mark, 2 for East Asian Wide and Fullwidth characters (CJK,
// Hangul syllables, fullwidth forms, most emoji), 1 for everything else.
int ColumnWidth(char32_t codePoint);

}  // namespace c64
