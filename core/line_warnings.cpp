#include "core/line_warnings.h"

#include <algorithm>
#include <array>

#include "core/keyword_table.h"
#include "core/numbers.h"
#include "core/program_format.h"

namespace c64 {

namespace {

constexpr uint8_t kGotoCode = 0x89;
constexpr uint8_t kRunCode = 0x8A;
constexpr uint8_t kGosubCode = 0x8D;
constexpr uint8_t kOnCode = 0x91;
constexpr uint8_t kToCode = 0xA4;
constexpr uint8_t kFnCode = 0xA5;
constexpr uint8_t kThenCode = 0xA7;
constexpr uint8_t kPlusCode = 0xAA;
constexpr uint8_t kMinusCode = 0xAB;
constexpr uint8_t kGoCode = 0xCB;
// One more than the highest line number a program holds.
constexpr uint32_t kNoLineFrom = 64000;

constexpr bool IsLetter(uint8_t byte) {
  return byte >= 0x41 && byte <= 0x5A;  // a-z in the program's bytes
}

constexpr bool IsDigit(uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

std::string Count(uint64_t count) {
  return NumberToText(static_cast<int64_t>(count));
}

// What a byte of a line's code starts, for the scan below.
enum Class : uint8_t {
  kPlain,  // a space too: a scan reads past it, as the machine does
  kQuote,
  kColon,
  kRemark,
  kData,
  kNumber,
  kLetter,
  kOn,
  kFn,
  kGo,
  kListJump,  // goto, gosub: a list of numbers after on
  kJump,      // then, run: one number
};
constexpr std::array<uint8_t, 256> kClasses = [] {
  std::array<uint8_t, 256> classes{};
  classes[kQuoteByte] = kQuote;
  classes[kColonByte] = kColon;
  classes[kRemarkCode] = kRemark;
  classes[kDataCode] = kData;
  classes['.'] = kNumber;
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<size_t>(c)] = kNumber;
  for (int c = 0x41; c <= 0x5A; ++c) classes[static_cast<size_t>(c)] = kLetter;
  classes[kOnCode] = kOn;
  classes[kFnCode] = kFn;
  classes[kGoCode] = kGo;
  classes[kGotoCode] = kListJump;
  classes[kGosubCode] = kListJump;
  classes[kThenCode] = kJump;
  classes[kRunCode] = kJump;
  return classes;
}();

// A name's key, as the machine tells variables apart: its first two
// characters, its type and its kind, as a number below kKeys.
enum class NameKind : uint8_t { Plain, Array, Function };
constexpr size_t kKeyCharacters = 37;  // none, 26 letters, 10 digits
constexpr size_t kKeys = kKeyCharacters * kKeyCharacters * 9;

constexpr size_t KeyCharacter(uint8_t byte) {
  return IsLetter(byte) ? byte - 0x41 + 1 : byte - '0' + 27;
}

struct NameSeen {
  size_t start;  // in the body scanned
  size_t end;    // after its `$` or `%`
  std::string_view spelling;
  size_t letters;  // of the spelling, without its `$` or `%`
  size_t type;     // 0 a number, 1 `$`, 2 `%`
  NameKind kind;
};

struct JumpSeen {
  size_t keywordStart;
  size_t keywordEnd;
  size_t numberStart;
  size_t numberEnd;
  std::string_view digits;  // leading zeros dropped
  uint32_t target;          // kNoLineFrom for any number past the last line
};

// The names and jumps of a body in the program's bytes, as the program holds
// it (spaces in code dropped) or as the machine stores the typed line
// (spaces kept): spaces in code are read past, as the machine reads past
// them, so both give the same names and jumps in the same order.
template <typename Visitor>
class BodyScan {
 public:
  BodyScan(std::string_view body, std::string& name, std::string& digits, Visitor& visitor)
      : body_(body), name_(name), digits_(digits), visitor_(visitor) {}

  void Run() {
    const size_t size = body_.size();
    bool afterOn = false;  // in a statement of `on`
    for (size_t at = 0; at < size;) {
      uint8_t cls;
      while ((cls = kClasses[Byte(at)]) == kPlain && ++at < size) {
      }
      if (at == size) return;
      switch (cls) {
        case kQuote: {
          const size_t close = body_.find(static_cast<char>(kQuoteByte), at + 1);
          at = close == std::string_view::npos ? size : close + 1;
          break;
        }
        case kColon:
          afterOn = false;
          ++at;
          break;
        case kRemark:
          return;
        case kData:
          for (bool quoted = false; ++at < size;) {
            if (Byte(at) == kQuoteByte) quoted = !quoted;
            if (Byte(at) == kColonByte && !quoted) break;
          }
          break;
        case kNumber:
          at = SkipNumber(at);
          break;
        case kLetter:
          at = ReadName(at, false);
          break;
        case kOn:
          afterOn = true;
          ++at;
          break;
        case kFn: {  // a function's name follows, blanks aside
          const size_t name = SkipSpaces(at + 1);
          at = name < size && kClasses[Byte(name)] == kLetter ? ReadName(name, true) : name;
          break;
        }
        case kGo: {
          const size_t to = SkipSpaces(at + 1);
          at = to < size && Byte(to) == kToCode ? ReadJumps(at, to + 1, afterOn) : at + 1;
          break;
        }
        case kListJump:
          at = ReadJumps(at, at + 1, afterOn);
          break;
        case kJump:
          at = ReadJumps(at, at + 1, false);
          break;
        default:
          ++at;
          break;
      }
    }
  }

 private:
  uint8_t Byte(size_t at) const { return static_cast<uint8_t>(body_[at]); }

  size_t SkipSpaces(size_t at) const {
    while (at < body_.size() && Byte(at) == kSpaceByte) ++at;
    return at;
  }

  // A number's digits and point, then its exponent.
  size_t SkipNumber(size_t at) const {
    const size_t size = body_.size();
    while (at < size && (IsDigit(Byte(at)) || Byte(at) == '.' || Byte(at) == kSpaceByte)) ++at;
    if (at >= size || Byte(at) != 'E') return at;
    at = SkipSpaces(at + 1);
    if (at < size && (Byte(at) == kPlusCode || Byte(at) == kMinusCode)) ++at;
    while (at < size && (IsDigit(Byte(at)) || Byte(at) == kSpaceByte)) ++at;
    return at;
  }

  size_t ReadName(size_t at, bool afterFn) {
    const size_t size = body_.size();
    const size_t start = at;
    size_t end = at;
    bool spaced = false;  // blanks between its characters
    for (; at < size; ++at) {
      const uint8_t byte = Byte(at);
      if (IsLetter(byte) || IsDigit(byte)) {
        spaced = spaced || end != at;
        end = at + 1;
      } else if (byte != kSpaceByte) {
        break;
      }
    }
    const size_t lettersEnd = end;
    NameSeen name{start, end, {}, 0, 0, NameKind::Plain};
    at = SkipSpaces(end);
    if (at < size && (Byte(at) == '$' || Byte(at) == '%')) {
      name.type = Byte(at) == '$' ? 1 : 2;
      spaced = spaced || at != end;
      name.end = end = at + 1;
      at = SkipSpaces(end);
    }
    if (at < size && Byte(at) == '(') name.kind = NameKind::Array;
    if (afterFn) name.kind = NameKind::Function;
    if (spaced) {
      name_.clear();
      for (size_t i = start; i < lettersEnd; ++i) {
        if (Byte(i) != kSpaceByte) name_ += body_[i];
      }
      if (name.type != 0) name_ += body_[end - 1];
      name.spelling = name_;
    } else {
      name.spelling = body_.substr(start, end - start);
    }
    name.letters = name.spelling.size() - (name.type == 0 ? 0 : 1);
    visitor_.Name(name);
    return end;
  }

  // After a jump's keyword: one number, or with `list` a list of them, an
  // empty item skipped.
  // The keyword is the codes from `keyword` to before `at` (`go to` is two).
  size_t ReadJumps(size_t keyword, size_t at, bool list) {
    const size_t size = body_.size();
    const size_t keywordEnd = at;
    while (true) {
      at = SkipSpaces(at);
      JumpSeen jump{keyword, keywordEnd, at, at, {}, 0};
      digits_.clear();
      for (; at < size && (IsDigit(Byte(at)) || Byte(at) == kSpaceByte); ++at) {
        if (Byte(at) == kSpaceByte) continue;
        if (!digits_.empty() || Byte(at) != '0') digits_ += body_[at];
        jump.numberEnd = at + 1;
      }
      at = jump.numberEnd;
      if (jump.numberEnd > jump.numberStart) {
        if (digits_.empty()) digits_.push_back('0');
        uint32_t target = 0;
        for (const char digit : digits_) target = target * 10 + static_cast<uint32_t>(digit - '0');
        jump.target = digits_.size() > 5 ? kNoLineFrom : std::min(target, kNoLineFrom);
        jump.digits = digits_;
        visitor_.Jump(jump);
      }
      if (!list) return at;
      at = SkipSpaces(at);
      if (at >= size || Byte(at) != ',') return at;
      ++at;
    }
  }

  std::string_view body_;
  std::string& name_;
  std::string& digits_;
  Visitor& visitor_;
};

template <typename Visitor>
void ScanBody(std::string_view body, std::string& name, std::string& digits, Visitor& visitor) {
  BodyScan<Visitor>(body, name, digits, visitor).Run();
}

// Whether `typed` holds `keyword` (typed in lower case) at `at`, in the
// program's bytes.
bool TypedInFull(std::string_view typed, size_t at, std::string_view keyword) {
  if (typed.size() - at < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (static_cast<uint8_t>(typed[at + i]) !=
        MapLetterToProgram(static_cast<uint8_t>(keyword[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string TooLongText(size_t typed, size_t abbreviated) {
  std::string text =
      Count(typed) + " characters as typed: the machine's editor takes " + Count(kEditorLineKeys);
  if (abbreviated <= kEditorLineKeys) text += "; with keywords abbreviated, " + Count(abbreviated);
  return text;
}

std::string NoSuchLineText(std::string_view keyword, std::string_view number) {
  std::string text(keyword);
  ((text += ' ') += number) += ": the program has no line ";
  return text += number;
}

std::string OneVariableText(std::string_view name, std::string_view earlier, uint16_t earlierLine,
                            std::string_view key) {
  std::string text = "`";
  ((text += name) += "` is the same variable as `") += earlier;
  ((text += "` (line ") += Count(earlierLine)) += "): the machine reads only `";
  return (text += key) += '`';
}

LineWarnings::LineWarnings(const PackOptions& options, PackLineHook* inner)
    : options_(options), inner_(inner), present_(kNoLineFrom), keyEntries_(kKeys) {}

std::string_view LineWarnings::Before(std::string_view sourceLine, uint64_t textLine) {
  return inner_ != nullptr ? inner_->Before(sourceLine, textLine) : sourceLine;
}

// The scan of every line: each name's spelling noted, each jump checked
// against the lines so far; what needs a warning, and each jump forward, is
// noted for the placing pass by its place among the line's names and jumps.
struct LineWarnings::FirstPass {
  LineWarnings& warnings;
  size_t ordinal = 0;

  void Name(const NameSeen& name) {
    const size_t here = ordinal++;
    const auto first = static_cast<uint8_t>(name.spelling[0]);
    const auto second = name.letters > 1 ? static_cast<uint8_t>(name.spelling[1]) : uint8_t{0};
    // The machine's own: st, ti and ti$ (status, time ...).
    if (name.kind == NameKind::Plain && ((first == 'S' && second == 'T' && name.type == 0) ||
                                         (first == 'T' && second == 'I' && name.type != 2))) {
      return;
    }
    const size_t key =
        ((KeyCharacter(first) * kKeyCharacters + (second == 0 ? 0 : KeyCharacter(second))) * 3 +
         name.type) *
            3 +
        static_cast<size_t>(name.kind);
    uint16_t& entry = warnings.keyEntries_[key];
    if (entry == 0) {
      warnings.spellings_.push_back({{std::string(name.spelling), warnings.number_}});
      entry = static_cast<uint16_t>(warnings.spellings_.size());
      return;
    }
    std::vector<Spelling>& spellings = warnings.spellings_[entry - 1];
    for (const Spelling& spelling : spellings) {
      if (spelling.name.size() == name.spelling.size() &&
          (spelling.name.size() == 1 || spelling.name == name.spelling)) {
        return;  // (one character long, a spelling is its key)
      }
    }
    std::string keyText(name.spelling.substr(0, std::min<size_t>(name.letters, 2)));
    if (name.type != 0) keyText += name.spelling.back();
    const std::string shown = warnings.NameText(name.spelling);
    const std::string shownKey = warnings.NameText(keyText);
    for (const Spelling& spelling : spellings) {
      warnings.placings_.push_back(
          {here, WarningKind::OneVariable, 0,
           OneVariableText(shown, warnings.NameText(spelling.name), spelling.line, shownKey)});
    }
    spellings.push_back({std::string(name.spelling), warnings.number_});
  }

  void Jump(const JumpSeen& jump) {
    const size_t here = ordinal++;
    if (jump.target <= warnings.number_ && warnings.present_[jump.target]) return;
    warnings.placings_.push_back(
        {here, WarningKind::NoSuchLine, jump.target, std::string(jump.digits)});
  }
};

// The same scan over the line as stored, for the places of what the first
// pass noted.
struct LineWarnings::PlacingPass {
  LineWarnings& warnings;
  const AcceptedLine& line;
  size_t ordinal = 0;
  size_t next = 0;  // in placings_

  void Name(const NameSeen& name) {
    const size_t here = ordinal++;
    for (; next < warnings.placings_.size() && warnings.placings_[next].ordinal == here; ++next) {
      LineWarning warning = warnings.At(WarningKind::OneVariable, line, name.start, name.end);
      warning.text = std::move(warnings.placings_[next].text);
      warnings.warnings_.push_back(std::move(warning));
    }
  }

  void Jump(const JumpSeen& jump) {
    const size_t here = ordinal++;
    for (; next < warnings.placings_.size() && warnings.placings_[next].ordinal == here; ++next) {
      Placing& placing = warnings.placings_[next];
      const TypedKeys& keys = *line.keys;
      const std::vector<size_t>& typedOf = warnings.typedOf_;
      LineWarning warning =
          warnings.At(WarningKind::NoSuchLine, line, jump.numberStart, jump.numberEnd);
      warning.text = NoSuchLineText(keys.TextOf(keys.KeyOfTyped(typedOf[jump.keywordStart]),
                                                keys.KeyOfTyped(typedOf[jump.keywordEnd])),
                                    placing.text);
      if (placing.target > warnings.number_ && placing.target < kNoLineFrom) {
        warnings.forward_.push_back({placing.target, std::move(warning)});
      } else {
        warnings.warnings_.push_back(std::move(warning));
      }
    }
  }
};

void LineWarnings::Accepted(const AcceptedLine& line, std::string& listingLine) {
  if (inner_ != nullptr) inner_->Accepted(line, listingLine);
  if (line.keys == nullptr) return;
  number_ = WordAt(line.program, LineHeader::kLinkSize);
  present_[number_] = true;
  placings_.clear();
  FirstPass first{*this};
  ScanBody(line.stored, name_, digits_, first);
  const size_t typed = line.keys->Count();
  if (!placings_.empty() || typed > kEditorLineKeys) PlaceWarnings(line, typed);
}

size_t LineWarnings::MapStoredToTyped(std::string_view stored, std::string_view typed,
                                      size_t start) {
  typedOf_.resize(stored.size() + 1);
  size_t saved = 0;  // by writing keywords as their abbreviations
  enum class Place : uint8_t { Code, String, Data, DataString, Remark };
  Place place = Place::Code;
  size_t at = start;
  for (size_t s = 0; s < stored.size(); ++s) {
    const auto byte = static_cast<uint8_t>(stored[s]);
    typedOf_[s] = at;
    // A byte that stands in the typed line as itself is no keyword's code:
    // a name's byte, or pi.
    if (place == Place::Code && IsKeywordCode(byte) &&
        (at >= typed.size() || static_cast<uint8_t>(typed[at]) != byte)) {
      const Keyword& keyword = kKeywordTable[byte - kFirstKeywordCode];
      const bool shortens = keyword.abbreviation != kNoAbbreviation;
      const bool full = !shortens || TypedInFull(typed, at, keyword.keyword);
      if (shortens && full) saved += keyword.keyword.size() - keyword.abbreviation.size();
      at += full ? keyword.keyword.size() : keyword.abbreviation.size();
      if (byte == kRemarkCode) place = Place::Remark;
      if (byte == kDataCode) place = Place::Data;
      continue;
    }
    const bool quote = byte == kQuoteByte;
    switch (place) {
      case Place::Code:
        if (quote) place = Place::String;
        break;
      case Place::String:
        if (quote) place = Place::Code;
        break;
      case Place::Data:
        if (quote) place = Place::DataString;
        if (byte == kColonByte) place = Place::Code;
        break;
      case Place::DataString:
        if (quote) place = Place::Data;
        break;
      case Place::Remark:
        break;
    }
    ++at;
  }
  typedOf_[stored.size()] = at;
  return saved;
}

void LineWarnings::PlaceWarnings(const AcceptedLine& line, size_t typed) {
  const TypedKeys& keys = *line.keys;
  const std::string_view stored = keys.Stored();
  const size_t saved = MapStoredToTyped(stored, keys.Typed(), keys.StoredStart());
  if (typed > kEditorLineKeys) {
    LineWarning warning;
    warning.kind = WarningKind::TooLongToType;
    warning.textLine = line.textLine;
    warning.column = keys.ColumnOf(kEditorLineKeys);
    warning.width = std::max(warning.column, keys.ColumnOf(typed)) - warning.column;
    warning.inputOffset = line.inputOffset;
    warning.inputLength = line.inputLength;
    warning.text = TooLongText(typed, typed - saved);
    warnings_.push_back(std::move(warning));
  }
  if (placings_.empty()) return;
  PlacingPass placing{*this, line};
  ScanBody(stored, name_, digits_, placing);
}

LineWarning LineWarnings::At(WarningKind kind, const AcceptedLine& line, size_t storedAt,
                             size_t storedEnd) const {
  const TypedKeys& keys = *line.keys;
  LineWarning warning;
  warning.kind = kind;
  warning.textLine = line.textLine;
  warning.column = keys.ColumnOf(keys.KeyOfTyped(typedOf_[storedAt]));
  warning.width = std::max(warning.column, keys.ColumnOf(keys.KeyOfTyped(typedOf_[storedEnd]))) -
                  warning.column;
  warning.inputOffset = line.inputOffset;
  warning.inputLength = line.inputLength;
  return warning;
}

std::string LineWarnings::NameText(std::string_view programBytes) const {
  std::string text(programBytes);
  if (!options_.upperCase) {
    for (char& c : text) c = static_cast<char>(MapLetterToText(static_cast<uint8_t>(c)));
  }
  return text;
}

const std::vector<LineWarning>& LineWarnings::Finish() {
  for (PendingJump& jump : forward_) {
    if (!present_[jump.target]) warnings_.push_back(std::move(jump.warning));
  }
  forward_.clear();
  // In listing order, those at one place in the order they were found.
  // (std::sort over their indices: libstdc++'s stable_sort takes a
  // temporary buffer in a way that clang calls deprecated.)
  std::vector<size_t> order(warnings_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    const LineWarning& first = warnings_[a];
    const LineWarning& second = warnings_[b];
    if (first.textLine != second.textLine) return first.textLine < second.textLine;
    if (first.column != second.column) return first.column < second.column;
    if (first.kind != second.kind) return first.kind < second.kind;
    return a < b;
  });
  std::vector<LineWarning> sorted;
  sorted.reserve(warnings_.size());
  for (const size_t at : order) sorted.push_back(std::move(warnings_[at]));
  warnings_ = std::move(sorted);
  return warnings_;
}

}  // namespace c64
