// The disk images that are read by no program here: told by their signature,
// so that a program can name what it was given rather than take it for a
// program or a listing; and the names that -d writes no image under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace c64::d64 {

// What a raw GCR image of a 1541 starts with; its size is the bytes that
// tell it.
inline constexpr std::string_view kG64Signature = "GCR-1541";
inline constexpr size_t kKindSignatureSize = kG64Signature.size();

// "G64" for a raw GCR image of a 1541, by its first bytes; empty for
// anything else.
std::string_view OtherImageKind(std::string_view firstBytes);

// The kind ("G64", "T64", "P00") whose extension ends `name`, whatever its
// case: a file of that kind is read, when at all, but never written as an
// image; empty for any other name.
std::string_view OtherImageKindOfName(std::string_view name);

}  // namespace c64::d64
