#include "console/names_shown.h"

#include "core/utf8.h"

namespace c64 {

std::string NameAsShown(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  while (!name.empty()) {
    const Utf8Sequence sequence = Utf8SequenceAt(name);
    if (sequence.length > 1) {
      const bool c1 = sequence.codePoint >= 0x80 && sequence.codePoint <= 0x9F;
      shown += c1 ? std::string_view("?") : name.substr(0, sequence.length);
      name.remove_prefix(sequence.length);
      continue;
    }
    const auto byte = static_cast<uint8_t>(name[0]);
    const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
    shown += control ? '?' : name[0];
    name.remove_prefix(1);
  }
  return shown;
}

}  // namespace c64
