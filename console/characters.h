// The control characters the console gives a meaning to, for whoever writes
// to it or reads its keys: the bell, the cursor's moves, the start of a key
// sequence, and Ctrl-C, the break key.
#pragma once

#include <cstdint>

namespace c64 {

inline constexpr uint8_t kCtrlC = 0x03;
inline constexpr uint8_t kBell = 0x07;
inline constexpr uint8_t kBackspace = 0x08;
inline constexpr uint8_t kLineFeed = 0x0A;
inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr uint8_t kEscape = 0x1B;

}  // namespace c64
