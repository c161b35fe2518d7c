// The disk and tape images that are not 1541 images: told by their size or
// their signature, so that a program can name what it was given rather than
// take it for a program or a listing.
#pragma once

#include <cstdint>
#include <string_view>

namespace c64::d64 {

// The bytes that tell every kind below: the longest signature.
inline constexpr size_t kKindSignatureSize = 20;

// "D71", "D81", "G64" or "T64" for an image of that kind, by its size (0 when
// unknown) or its first bytes; empty for anything else.
std::string_view OtherImageKind(uint64_t size, std::string_view firstBytes);

// The kind ("D71", ...) whose extension ends `name`, whatever its case;
// empty for any other name.
std::string_view OtherImageKindOfName(std::string_view name);

}  // namespace c64::d64
