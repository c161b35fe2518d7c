#include "core/d64/image_kinds.h"

#include "core/file_names.h"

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
    {"G64", ".g64", kG64Signature},
    {"T64", ".t64", {}},
    {"P00", ".p00", {}},
};

}  // namespace

std::string_view OtherImageKind(std::string_view firstBytes) {
  for (const ImageKind& kind : kOtherKinds) {
    if (!kind.signature.empty() && firstBytes.starts_with(kind.signature)) return kind.kind;
  }
  return {};
}

std::string_view OtherImageKindOfName(std::string_view name) {
  for (const ImageKind& kind : kOtherKinds) {
    if (HasExtension(name, kind.extension)) return kind.kind;
  }
  return {};
}

}  // namespace c64::d64
