#include "core/d64/image_kinds.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace c64::d64 {

namespace {

struct ImageKind {
  std::string_view kind;
  std::string_view extension;
  std::string_view signature;  // empty: told by its name alone
};

// The raw GCR images of a 1541, refused; the tape archives and the single
// program files of the emulators, read (core/d64/archives.h) but not written.
constexpr ImageKind kOtherKinds[] = {
    {"G64", ".g64", "GCR-1541"},
    {"T64", ".t64", {}},
    {"P00", ".p00", {}},
};

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; };
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [&](char a, char b) { return a == lower(b); });
}

}  // namespace

std::string_view OtherImageKind(std::string_view firstBytes) {
  for (const ImageKind& kind : kOtherKinds) {
    if (!kind.signature.empty() && firstBytes.starts_with(kind.signature)) return kind.kind;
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
