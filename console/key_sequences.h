// Keys that send escape sequences, decoded into the PC scan codes a key read
// gives after its 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "ports/terminal_port.h"

namespace c64 {

// Whether `sequence` (the bytes after ESC) is a whole key sequence yet: a CSI
// sequence ends at its final byte, an SS3 sequence after one byte, anything
// else (Alt with a key) after its first byte.
bool IsCompleteKeySequence(std::string_view sequence);
// The scan code of a whole key sequence (the bytes after ESC); 0 when unknown.
uint8_t ScanCodeOf(std::string_view sequence);

}  // namespace c64
