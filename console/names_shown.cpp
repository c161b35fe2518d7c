/*
 * Builds the text shown for a name, putting '?' for controls, for characters that turn the text
 * direction and, without UTF-8, for everything beyond ASCII.
 */
#include "console/names_shown.h"

#include "core/utf8.h"

namespace c64 {

namespace {

// The controls that turn the direction of the text around them.
bool IsBidirectionalControl(uint32_t codePoint) {
  return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
         (codePoint >= 0x202A && codePoint <= 0x202E) ||
         (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace

std::string NameAsShown(std::string_view name, bool utf8) {
  std::string shown;
  // Each step adds at most as many bytes as it takes from the name, so this is enough.
  shown.reserve(name.size());
  while (!name.empty()) {
    const Utf8Sequence sequence = Utf8SequenceAt(name);
    if (sequence.length > 1) {
      const bool c1 = sequence.codePoint >= 0x80 && sequence.codePoint <= 0x9F;
      const bool hidden = c1 || IsBidirectionalControl(sequence.codePoint) || !utf8;
      // A hidden character gives one '?' however many bytes it has.
      shown += hidden ? std::string_view("?") : name.substr(0, sequence.length);
      name.remove_prefix(sequence.length);
      continue;
    }
    const auto byte = static_cast<uint8_t>(name[0]);
    const bool control =
        byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F) || (byte >= 0x80 && !utf8);
    shown += control ? '?' : name[0];
    name.remove_prefix(1);
  }
  return shown;
}

}  // namespace c64
