#include "core/control_names.h"

#include <array>
#include <optional>

#include "core/bracket_names.h"
#include "core/keyword_table.h"
#include "core/numbers.h"

namespace c64 {

namespace {

constexpr char LowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The longest spelling; each is packed into two words.
constexpr size_t kLongestName = 16;

// The spellings made of a prefix and a key (`{cm a}`, `{sh pound}`,
// `{ct a}`, `{c 1}`), each a name of its own, as a row of the table is.
struct KeyName {
  std::array<char, kLongestName> text{};
  size_t length = 0;
  uint8_t code = 0;
  constexpr std::string_view Name() const { return {text.data(), length}; }
};

constexpr KeyName MakeKeyName(std::string_view prefix, std::string_view key, uint8_t code) {
  KeyName name;
  for (const char c : prefix) name.text[name.length++] = c;
  for (const char c : key) name.text[name.length++] = c;
  name.code = code;
  return name;
}

// The graphics of C= and a letter, from a to z, as the table has them.
constexpr std::array<uint8_t, 26> BuildCommodoreLetters() {
  std::array<uint8_t, 26> codes{};
  for (const ControlName& entry : kControlNames) {
    const std::string_view name = entry.name;
    if (name.size() == 5 && name.starts_with("CBM-") && name[4] >= 'A' && name[4] <= 'Z') {
      codes[static_cast<size_t>(name[4] - 'A')] = entry.code;
    }
  }
  return codes;
}

// Calls `take(name)` for every spelling of a prefix and a key.
template <typename Take>
constexpr void ForEachKeyName(Take take) {
  constexpr std::array<uint8_t, 26> kCommodoreLetters = BuildCommodoreLetters();
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const std::string_view key(&letter, 1);
    const auto index = static_cast<size_t>(letter - 'a');
    for (const std::string_view prefix : kCommodorePrefixes) {
      take(MakeKeyName(prefix, key, kCommodoreLetters[index]));
    }
    // With SHIFT a letter is its shifted letter, as a capital in a listing is.
    const uint8_t shifted = MapLetterToProgram(static_cast<uint8_t>(letter - 'a' + 'A'));
    for (const std::string_view prefix : kShiftPrefixes) take(MakeKeyName(prefix, key, shifted));
    take(MakeKeyName(kControlPrefix, key, static_cast<uint8_t>(index + 1)));
  }
  for (const ShiftedKey& key : kShiftedKeys) {
    for (const std::string_view prefix : kCommodorePrefixes) {
      if (key.withCommodore != 0) take(MakeKeyName(prefix, key.key, key.withCommodore));
    }
    for (const std::string_view prefix : kShiftPrefixes) {
      if (key.withShift != 0) take(MakeKeyName(prefix, key.key, key.withShift));
    }
  }
  for (size_t colour = 0; colour < std::size(kCommodoreColours); ++colour) {
    const char digit = static_cast<char>('1' + colour);
    take(MakeKeyName("c ", {&digit, 1}, kCommodoreColours[colour]));
  }
}

constexpr size_t CountKeyNames() {
  size_t count = 0;
  ForEachKeyName([&](const KeyName&) { ++count; });
  return count;
}

constexpr std::array<KeyName, CountKeyNames()> BuildKeyNames() {
  std::array<KeyName, CountKeyNames()> names{};
  size_t next = 0;
  ForEachKeyName([&](const KeyName& name) { names[next++] = name; });
  return names;
}

constexpr std::array<KeyName, CountKeyNames()> kKeyNames = BuildKeyNames();

constexpr bool EveryKeyNameHasItsByte() {
  for (const KeyName& name : kKeyNames) {
    if (name.code == 0) return false;
  }
  return true;
}
static_assert(EveryKeyNameHasItsByte());

// Every spelling, the table's and the keys', as the lookup sees it.
struct Spelling {
  std::string_view name;
  uint8_t code = 0;
  bool typed = false;
};

constexpr size_t kNameCount = std::size(kControlNames) + kKeyNames.size();

constexpr std::array<Spelling, kNameCount> BuildSpellings() {
  std::array<Spelling, kNameCount> spellings{};
  size_t next = 0;
  for (const ControlName& entry : kControlNames) {
    spellings[next++] = {entry.name, entry.code, entry.typed};
  }
  for (const KeyName& name : kKeyNames) spellings[next++] = {name.Name(), name.code, false};
  return spellings;
}

constexpr std::array<Spelling, kNameCount> kSpellings = BuildSpellings();

// The names in a hash table over their lower-case forms, built when the
// programs are built. Each slot holds its name packed into two words, so that
// a name is found with one pass over its text and, mostly, one compare.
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
  bool typed = false;
  bool used = false;
};

// `kSlots` a power of two, under a quarter full.
template <size_t kSlots>
struct NameSlots {
  std::array<NameSlot, kSlots> slots{};
  bool distinct = true;  // no two spellings alike once case is ignored
  bool fit = true;       // every spelling fits a slot
  size_t count = 0;

  constexpr void Add(const Spelling& spelling) {
    if (spelling.name.empty() || spelling.name.size() > kLongestName) fit = false;
    const PackedName packed = PackLowerCase(spelling.name);
    size_t at = packed.hash & (kSlots - 1);
    for (; slots[at].used; at = (at + 1) & (kSlots - 1)) {
      if (slots[at].name == packed) distinct = false;
    }
    slots[at] = {packed, spelling.code, spelling.typed, true};
    ++count;
  }
  constexpr bool Sparse() const { return count * 4 <= kSlots; }

  // A name of the table, in any case.
  const NameSlot* Find(std::string_view text) const {
    if (text.size() > kLongestName) return nullptr;
    const PackedName packed = PackLowerCase(text);
    for (size_t at = packed.hash & (kSlots - 1); slots[at].used; at = (at + 1) & (kSlots - 1)) {
      if (slots[at].name == packed) return &slots[at];
    }
    return nullptr;
  }
};

constexpr NameSlots<2048> BuildNameSlots() {
  NameSlots<2048> table{};
  for (const Spelling& spelling : kSpellings) table.Add(spelling);
  return table;
}

constexpr NameSlots<2048> kNameTable = BuildNameSlots();
static_assert(kNameTable.distinct, "two spellings look alike once case is ignored");
static_assert(kNameTable.fit && kNameTable.Sparse());

// Ahoy!'s words in brackets and its keys after `c ` and `s `: a table of
// their own, since a bracket is read only with Ahoy!'s codes.
constexpr NameSlots<512> BuildBracketSlots() {
  NameSlots<512> table{};
  for (const ControlName& entry : kBracketNames) table.Add({entry.name, entry.code, entry.typed});
  for (const KeyName& name : kKeyNames) {
    for (const std::string_view prefix : kBracketKeyPrefixes) {
      if (name.Name().starts_with(prefix)) table.Add({name.Name(), name.code, false});
    }
  }
  return table;
}

constexpr NameSlots<512> kBracketTable = BuildBracketSlots();
static_assert(kBracketTable.distinct, "two bracket words look alike once case is ignored");
static_assert(kBracketTable.fit && kBracketTable.Sparse());

// Each written code has one written name.
constexpr bool WrittenNamesAreOnePerCode() {
  for (size_t i = 0; i < std::size(kControlNames); ++i) {
    for (size_t j = i + 1; j < std::size(kControlNames); ++j) {
      const ControlName& a = kControlNames[i];
      const ControlName& b = kControlNames[j];
      if (a.Written() && b.Written() && a.code == b.code) return false;
    }
  }
  return true;
}
static_assert(WrittenNamesAreOnePerCode());

constexpr std::array<std::string_view, 256> BuildWrittenNames() {
  std::array<std::string_view, 256> names{};
  for (const ControlName& entry : kControlNames) {
    if (entry.Written()) names[entry.code] = entry.name;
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
    if (MapLetterToText(b) != b) {  // a letter
      put(static_cast<char>(MapLetterToText(b)));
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

constexpr bool NamedByteTextsFit() {
  for (size_t byte = 0; byte < 256; ++byte) {
    if (size_t{kNamedByteTexts.start[byte + 1]} - kNamedByteTexts.start[byte] > kLongestByteText) {
      return false;
    }
  }
  return true;
}
static_assert(NamedByteTextsFit());

// The longest name worth looking at: a count, a space and the longest name;
// names joined by commas may be longer.
constexpr size_t kLongestNameText = 24;
constexpr size_t kLongestNameList = 96;

// A name of the tables, in any case.
const NameSlot* FindName(std::string_view text) {
  return kNameTable.Find(text);
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Decimal digits, at most `longest` of them.
std::optional<uint32_t> Decimal(std::string_view text, size_t longest) {
  if (text.empty() || text.size() > longest) return std::nullopt;
  uint32_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

// The decimals of the first forms, and every count: one to three digits.
std::optional<uint32_t> SmallNumber(std::string_view text) {
  return Decimal(text, 3);
}

std::optional<NameUnit> ByteUnit(std::optional<uint32_t> value) {
  if (!value || *value > 255) return std::nullopt;
  return NameUnit{static_cast<uint8_t>(*value), 1, false};
}

// `$` and one or two hexadecimal digits.
std::optional<NameUnit> HexByte(std::string_view text) {
  if (text.size() < 2 || text.size() > 3 || text[0] != '$') return std::nullopt;
  uint32_t value = 0;
  for (const char c : text.substr(1)) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return ByteUnit(value);
}

// What a count may repeat in the first forms: a name of the tables, or `$`
// and one or two hexadecimal digits.
std::optional<NameUnit> SingleUnit(std::string_view text) {
  if (const NameSlot* slot = FindName(text)) return NameUnit{slot->code, 1, slot->typed};
  return HexByte(text);
}

// The same, widened by the forms of other tools: a decimal of any width with
// spaces or zeros before it, or one character alone, as typed (`text` as
// written, so that a letter's case decides).
std::optional<NameUnit> WideUnit(std::string_view text, std::string_view lower) {
  if (text.empty()) return std::nullopt;
  if (const auto unit = SingleUnit(lower)) return unit;
  if (text.size() == 1) {
    if (text[0] == kPiSign) return NameUnit{kPiCode, 1, false};
    return NameUnit{MapLetterToProgram(static_cast<uint8_t>(text[0])), 1, false};
  }
  const size_t digits = lower.find_first_not_of(' ');
  if (digits == std::string_view::npos) return std::nullopt;
  return ByteUnit(Decimal(lower.substr(digits), kLongestNameText));
}

std::optional<NameUnit> Repeated(std::optional<uint32_t> count, std::optional<NameUnit> unit) {
  if (!count || !unit || *count < 1 || *count > 255) return std::nullopt;
  unit->count = static_cast<uint8_t>(*count);
  return unit;
}

// The forms of the first table: a name, `$xx`, `N`, `N name`, `name*N`.
std::optional<NameUnit> FirstForms(std::string_view lower) {
  if (const auto unit = SingleUnit(lower)) return unit;
  if (lower[0] == '$') return std::nullopt;
  if (IsDigit(lower[0])) {
    if (const auto number = SmallNumber(lower)) return ByteUnit(number);
    const size_t space = lower.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    return Repeated(SmallNumber(lower.substr(0, space)), SingleUnit(lower.substr(space + 1)));
  }
  const size_t star = lower.rfind('*');
  if (star == std::string_view::npos) return std::nullopt;
  return Repeated(SmallNumber(lower.substr(star + 1)), SingleUnit(lower.substr(0, star)));
}

// One name as other tools write it, where the first forms find none.
std::optional<NameUnit> OtherForms(std::string_view text, std::string_view lower) {
  if (const auto unit = WideUnit(text, lower)) return unit;
  // A count after `*` or `:`.
  const size_t mark = lower.find_last_of("*:");
  if (mark != std::string_view::npos && mark > 0) {
    const auto unit = Repeated(SmallNumber(lower.substr(mark + 1)),
                               WideUnit(text.substr(0, mark), lower.substr(0, mark)));
    if (unit) return unit;
  }
  // A count before the name, with a space or glued to it.
  size_t digits = 0;
  while (digits < lower.size() && IsDigit(lower[digits])) ++digits;
  if (digits == 0 || digits == lower.size()) return std::nullopt;
  const size_t name = lower[digits] == ' ' ? digits + 1 : digits;
  return Repeated(SmallNumber(lower.substr(0, digits)),
                  WideUnit(text.substr(name), lower.substr(name)));
}

std::optional<NameUnit> ReadOneName(std::string_view text, std::string_view lower) {
  if (text.empty() || text.size() > kLongestNameText) return std::nullopt;
  if (const auto unit = FirstForms(lower)) return unit;
  return OtherForms(text, lower);
}

}  // namespace

bool ReadControlName(std::string_view text, std::vector<NameUnit>& units) {
  if (text.empty() || text.size() > kLongestNameList) return false;
  // Most names are a plain name of the tables.
  if (const NameSlot* slot = FindName(text)) {
    units.push_back({slot->code, 1, slot->typed});
    return true;
  }
  std::array<char, kLongestNameList> buffer{};
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = LowerCase(text[i]);
  const std::string_view lower(buffer.data(), text.size());
  if (const auto unit = ReadOneName(text, lower)) {
    units.push_back(*unit);
    return true;
  }
  // Names joined by commas, each read alone.
  if (lower.find(',') == std::string_view::npos) return false;
  const size_t before = units.size();
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = lower.find(',', start);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    const auto unit =
        ReadOneName(text.substr(start, end - start), lower.substr(start, end - start));
    if (!unit) {
      units.resize(before);
      return false;
    }
    units.push_back(*unit);
    start = end + 1;
  }
  return true;
}

size_t ReadBracketName(std::string_view text, std::vector<NameUnit>& units) {
  // The longest bracket there is, `[255"[LTGREEN]"]`, is well within this:
  // a line of brackets that name nothing is read in one pass.
  constexpr size_t kLongestBracket = 2 * kLongestName;
  text = text.substr(0, kLongestBracket);
  // A word: up to the first `]`, with no bracket inside.
  if (const size_t close = text.find_first_of("[]", 1);
      close != std::string_view::npos && text[close] == kBracketClose) {
    if (const NameSlot* slot = kBracketTable.Find(text.substr(1, close - 1))) {
      units.push_back({slot->code, 1, slot->typed});
      return close + 1;
    }
  }
  // A repeat: a count, then a word in brackets or one character, in quotes.
  size_t digits = 1;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  const std::optional<uint32_t> count = SmallNumber(text.substr(1, digits - 1));
  if (!count || *count < 1 || *count > 255 || digits + 1 >= text.size() ||
      text[digits] != kRepeatQuote) {
    return 0;
  }
  size_t at = digits + 1;
  NameUnit unit;
  if (text[at] == kBracketOpen) {
    const size_t wordClose = text.find(kBracketClose, at + 1);
    if (wordClose == std::string_view::npos) return 0;
    const NameSlot* slot = kBracketTable.Find(text.substr(at + 1, wordClose - at - 1));
    if (slot == nullptr) return 0;
    unit = {slot->code, 1, slot->typed};
    at = wordClose + 1;
  } else {
    // One character as typed; not a quote, nor a sign that opens a name.
    const char c = text[at];
    if (c < ' ' || c > '~' || c == kRepeatQuote || c == kNameOpen || c == kPiSign) return 0;
    unit = {static_cast<uint8_t>(c), 1, true};
    ++at;
  }
  if (at + 1 >= text.size() || text[at] != kRepeatQuote || text[at + 1] != kBracketClose) return 0;
  unit.count = static_cast<uint8_t>(*count);
  units.push_back(unit);
  return at + 2;
}

std::string_view NamedByteText(uint8_t byte) {
  const size_t start = kNamedByteTexts.start[byte];
  return {kNamedByteTexts.chars.data() + start, kNamedByteTexts.start[byte + 1u] - start};
}

}  // namespace c64
