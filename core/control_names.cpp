#include "core/control_names.h"

#include <array>
#include <optional>

namespace c64 {

namespace {

constexpr char LowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerCase(a[i]) != LowerCase(b[i])) return false;
  }
  return true;
}

constexpr size_t kNameCount = std::size(kControlNames);

// The names in a hash table over their lower-case forms, built when the
// programs are built. Each slot holds its name packed into two words, so that
// a name is found with one pass over its text and, mostly, one compare.
constexpr size_t kSlotCount = 512;  // a power of two, under a third full
constexpr size_t kLongestName = 16;

struct PackedName {
  uint64_t words[2] = {0, 0};
  uint32_t hash = 2166136261u;
  size_t length = 0;
  bool operator==(const PackedName&) const = default;
};

constexpr PackedName PackLowerCase(std::string_view text) {
  PackedName packed;
  packed.length = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(LowerCase(text[i]));
    packed.words[i / 8] |= uint64_t{c} << (8 * (i % 8));
    packed.hash = (packed.hash ^ c) * 16777619u;
  }
  return packed;
}

struct NameSlot {
  PackedName name;
  uint8_t code = 0;
  bool used = false;
};

constexpr std::array<NameSlot, kSlotCount> BuildNameSlots() {
  std::array<NameSlot, kSlotCount> slots{};
  for (const ControlName& entry : kControlNames) {
    const PackedName packed = PackLowerCase(entry.name);
    size_t at = packed.hash & (kSlotCount - 1);
    while (slots[at].used) at = (at + 1) & (kSlotCount - 1);
    slots[at] = {packed, entry.code, true};
  }
  return slots;
}

constexpr std::array<NameSlot, kSlotCount> kNameSlots = BuildNameSlots();

constexpr bool NamesFitTheSlots() {
  for (const ControlName& entry : kControlNames) {
    if (entry.name.empty() || entry.name.size() > kLongestName) return false;
  }
  return true;
}
static_assert(NamesFitTheSlots());

// No two spellings may look alike once case is ignored, and each written
// code has one written name.
constexpr bool NamesAreDistinct() {
  for (size_t i = 0; i < kNameCount; ++i) {
    for (size_t j = i + 1; j < kNameCount; ++j) {
      const ControlName& a = kControlNames[i];
      const ControlName& b = kControlNames[j];
      if (SameWithoutCase(a.name, b.name) || (a.written && b.written && a.code == b.code)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(NamesAreDistinct());

constexpr std::array<std::string_view, 256> BuildWrittenNames() {
  std::array<std::string_view, 256> names{};
  for (const ControlName& entry : kControlNames) {
    if (entry.written) names[entry.code] = entry.name;
  }
  return names;
}

constexpr std::array<std::string_view, 256> kWrittenNames = BuildWrittenNames();

// Every byte's text as the lister writes it with names, side by side in one
// block: the text of byte b is chars[start[b], start[b + 1]).
struct NamedByteTexts {
  std::array<char, 256 * 13> chars{};
  std::array<uint16_t, 257> start{};
};

constexpr NamedByteTexts BuildNamedByteTexts() {
  constexpr char kHex[] = "0123456789abcdef";
  NamedByteTexts texts{};
  size_t next = 0;
  const auto put = [&](char c) { texts.chars[next++] = c; };
  for (size_t byte = 0; byte < 256; ++byte) {
    texts.start[byte] = static_cast<uint16_t>(next);
    const auto b = static_cast<uint8_t>(byte);
    const bool printable = (b >= 0x20 && b <= 0x40) || (b >= 0x5B && b <= 0x5F);
    if (b >= 0x41 && b <= 0x5A) {
      put(static_cast<char>(b + 0x20));
    } else if (b >= 0xC1 && b <= 0xDA) {
      put(static_cast<char>(b - 0x80));
    } else if (printable) {
      put(static_cast<char>(b));
    } else if (b == kPiCode) {
      put(kPiSign);
    } else {
      put(kNameOpen);
      if (kWrittenNames[byte].empty()) {
        put('$');
        put(kHex[byte >> 4]);
        put(kHex[byte & 0xF]);
      } else {
        for (const char c : kWrittenNames[byte]) put(c);
      }
      put(kNameClose);
    }
  }
  texts.start[256] = static_cast<uint16_t>(next);
  return texts;
}

constexpr NamedByteTexts kNamedByteTexts = BuildNamedByteTexts();

// The longest text worth looking at: a count, a space and the longest name.
constexpr size_t kLongestNameText = 24;

// A name of the table, in any case.
std::optional<uint8_t> FindName(std::string_view text) {
  if (text.size() > kLongestName) return std::nullopt;
  const PackedName packed = PackLowerCase(text);
  for (size_t at = packed.hash & (kSlotCount - 1); kNameSlots[at].used;
       at = (at + 1) & (kSlotCount - 1)) {
    if (kNameSlots[at].name == packed) return kNameSlots[at].code;
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One to three decimal digits.
std::optional<uint32_t> SmallNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

// One byte: a name of the table, or `$` and one or two hexadecimal digits.
std::optional<uint8_t> SingleByte(std::string_view text) {
  if (const auto code = FindName(text)) return code;
  if (text.size() < 2 || text.size() > 3 || text[0] != '$') return std::nullopt;
  int value = 0;
  for (const char c : text.substr(1)) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
  }
  return static_cast<uint8_t>(value);
}

NameMeaning Repeated(std::optional<uint32_t> count, std::optional<uint8_t> code) {
  if (!count || !code || *count < 1 || *count > 255) return {};
  return {*code, static_cast<uint8_t>(*count)};
}

}  // namespace

NameMeaning ReadControlName(std::string_view text) {
  if (text.empty() || text.size() > kLongestNameText) return {};
  // Most names are a plain name of the table.
  if (const auto code = FindName(text)) return {*code, 1};
  std::array<char, kLongestNameText> buffer{};
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = LowerCase(text[i]);
  const std::string_view lower(buffer.data(), text.size());

  if (lower[0] == '$') {
    const auto code = SingleByte(lower);
    return code ? NameMeaning{*code, 1} : NameMeaning{};
  }
  if (lower[0] >= '0' && lower[0] <= '9') {
    if (const auto number = SmallNumber(lower)) {
      return *number <= 255 ? NameMeaning{static_cast<uint8_t>(*number), 1} : NameMeaning{};
    }
    const size_t space = lower.find(' ');
    if (space == std::string_view::npos) return {};
    return Repeated(SmallNumber(lower.substr(0, space)), SingleByte(lower.substr(space + 1)));
  }
  const size_t star = lower.rfind('*');
  if (star == std::string_view::npos) return {};
  return Repeated(SmallNumber(lower.substr(star + 1)), SingleByte(lower.substr(0, star)));
}

std::string_view WrittenNameOf(uint8_t code) {
  return kWrittenNames[code];
}

std::string_view NamedByteText(uint8_t byte) {
  const size_t start = kNamedByteTexts.start[byte];
  return {kNamedByteTexts.chars.data() + start, kNamedByteTexts.start[byte + 1u] - start};
}

}  // namespace c64
