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
// Valid UTF-8 and every other byte stay as they are.
std::string NameAsShown(std::string_view name);

}  // namespace c64
