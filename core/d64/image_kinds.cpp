#include "core/d64/image_kinds.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace c64::d64 {

namespace {

struct ImageKind {
  std::string_view kind;
  std::string_view extension;
  std::array<uint64_t, 2> sizes;  // 0: none
  std::array<std::string_view, 2> signatures;
};

// The 1571's double-sided images (with and without error bytes), the 1581's,
// the raw GCR images of a 1541 and the tape archives.
constexpr ImageKind kOtherKinds[] = {
    {"D71", ".d71", {349696, 351062}, {}},
    {"D81", ".d81", {819200, 822400}, {}},
    {"G64", ".g64", {}, {"GCR-1541"}},
    {"T64", ".t64", {}, {"C64 tape image file", "C64S tape"}},
};

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; };
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [&](char a, char b) { return a == lower(b); });
}

}  // namespace

std::string_view OtherImageKind(uint64_t size, std::string_view firstBytes) {
  for (const ImageKind& kind : kOtherKinds) {
    for (const uint64_t known : kind.sizes) {
      if (known != 0 && size == known) return kind.kind;
    }
    for (const std::string_view signature : kind.signatures) {
      if (!signature.empty() && firstBytes.starts_with(signature)) return kind.kind;
    }
  }
  return {};
}

std::string_view OtherImageKindOfName(std::string_view name) {
  for (const ImageKind& kind : kOtherKinds) {
    if (EndsWithIgnoringCase(name, kind.extension)) return kind.kind;
  }
  return {};
}

}  // namespace c64::d64
