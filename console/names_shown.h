// File names as messages show them: outside input that never drives the terminal.
#pragma once

#include <string>
#include <string_view>

namespace c64 {

// A file name as a message shows it. A name is outside input, so every
// control character in it becomes '?': the C0 controls (BEL, BS, CR and LF
// included, so that no name moves the cursor), DEL, and the C1 controls,
// whether raw bytes from 0x80 to 0x9F outside a valid UTF-8 sequence or
// U+0080 to U+009F encoded in UTF-8 (an 8-bit terminal takes 0x9B for CSI).
// The bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069), which would turn the text around it, become '?' too.
// Other valid UTF-8 and every other byte stay as they are; for a terminal
// that does not take UTF-8 (`utf8` false: a locale of another character set)
// every byte from 0x80 up becomes '?', as its meaning there is unknown.
std::string NameAsShown(std::string_view name, bool utf8 = true);

}  // namespace c64
