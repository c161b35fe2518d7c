#include "core/line_warnings.h"

#include <algorithm>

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

// A name's key, as the machine tells variables apart: its first two
// characters, its type and its kind, as a number below kKeys.
enum class NameKind : uint8_t { Plain, Array, Function };
constexpr size_t kKeyCharacters = 37;  // none, 26 letters, 10 digits
constexpr size_t kKeys = kKeyCharacters * kKeyCharacters * 9;

constexpr size_t KeyCharacter(uint8_t byte) {
  return IsLetter(byte) ? byte - 0x41 + 1 : byte - '0' + 27;
}

// Whether `typed` holds `keyword` (typed in lower case) at `at`, in the
// program's bytes.
bool TypedInFull(std::string_view typed, size_t at, std::string_view keyword) {
  if (typed.size() - at < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (static_cast<uint8_t>(typed[at + i]) != MapLetterToProgram(static_cast<uint8_t>(keyword[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string TooLongText(size_t typed, size_t abbreviated) {
  std::string text = Count(typed) + " characters as typed: the machine's editor takes " +
                     Count(kEditorLineKeys);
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
    : options_(options), inner_(inner), present_(kNoLineFrom), spellings_(kKeys) {}

std::string_view LineWarnings::Before(std::string_view sourceLine, uint64_t textLine) {
  return inner_ != nullptr ? inner_->Before(sourceLine, textLine) : sourceLine;
}

void LineWarnings::Accepted(const AcceptedLine& line, std::string& listingLine) {
  if (inner_ != nullptr) inner_->Accepted(line, listingLine);
  if (line.keys == nullptr) return;
  number_ = WordAt(line.program, LineHeader::kLinkSize);
  present_[number_] = true;
  ReadTokens(line);
  CheckLength(line);
  bool afterOn = false;  // in a statement of `on`
  for (size_t at = 0; at < tokens_.size();) {
    const Token& token = tokens_[at];
    if (token.kind == Token::Kind::Letter) {
      at = ReadName(at, line);
      continue;
    }
    if (token.kind == Token::Kind::Digit) {  // a number: its digits, a point, an exponent
      while (at < tokens_.size() && (tokens_[at].kind == Token::Kind::Digit ||
                                     tokens_[at].kind == Token::Kind::Space ||
                                     tokens_[at].byte == '.')) {
        ++at;
      }
      if (at < tokens_.size() && tokens_[at].kind == Token::Kind::Letter &&
          tokens_[at].byte == 'E') {
        ++at;
        if (at < tokens_.size() && tokens_[at].kind == Token::Kind::Keyword &&
            (tokens_[at].byte == kPlusCode || tokens_[at].byte == kMinusCode)) {
          ++at;
        }
        while (at < tokens_.size() && tokens_[at].kind == Token::Kind::Digit) ++at;
      }
      continue;
    }
    const size_t keyword = at++;
    if (token.kind == Token::Kind::Other && token.byte == kColonByte) afterOn = false;
    if (token.kind != Token::Kind::Keyword) continue;
    switch (token.byte) {
      case kOnCode:
        afterOn = true;
        break;
      case kGoCode: {
        size_t next = at;
        while (next < tokens_.size() && tokens_[next].kind == Token::Kind::Space) ++next;
        if (next < tokens_.size() && tokens_[next].kind == Token::Kind::Keyword &&
            tokens_[next].byte == kToCode) {
          at = ReadJumps(keyword, next, next + 1, afterOn, line);
        }
        break;
      }
      case kGotoCode:
      case kGosubCode:
        at = ReadJumps(keyword, keyword, at, afterOn, line);
        break;
      case kThenCode:
      case kRunCode:
        at = ReadJumps(keyword, keyword, at, false, line);
        break;
      default:
        break;
    }
  }
}

void LineWarnings::ReadTokens(const AcceptedLine& line) {
  tokens_.clear();
  const std::string_view typed = line.typed;
  size_t t = line.keys->StoredStart();
  enum class Place : uint8_t { Code, String, Data, DataString };
  Place place = Place::Code;
  for (const char c : line.stored) {
    const auto byte = static_cast<uint8_t>(c);
    switch (place) {
      case Place::String:
        if (byte == kQuoteByte) place = Place::Code;
        ++t;
        continue;
      case Place::DataString:
        if (byte == kQuoteByte) place = Place::Data;
        ++t;
        continue;
      case Place::Data:
        if (byte == kQuoteByte) place = Place::DataString;
        if (byte == kColonByte) {
          place = Place::Code;
          tokens_.push_back({Token::Kind::Other, byte, t, 1});
        }
        ++t;
        continue;
      case Place::Code:
        break;
    }
    // A byte that stands in the typed line as itself is no keyword's code:
    // a name's byte, or pi.
    if (IsKeywordCode(byte) && (t >= typed.size() || static_cast<uint8_t>(typed[t]) != byte)) {
      const Keyword& keyword = kKeywordTable[byte - kFirstKeywordCode];
      const size_t size = keyword.abbreviation == kNoAbbreviation ||
                                  TypedInFull(typed, t, keyword.keyword)
                              ? keyword.keyword.size()
                              : keyword.abbreviation.size();
      tokens_.push_back({Token::Kind::Keyword, byte, t, size});
      t += size;
      if (byte == kRemarkCode) return;  // the rest is the remark's
      if (byte == kDataCode) place = Place::Data;
      continue;
    }
    Token::Kind kind = Token::Kind::Other;
    if (IsLetter(byte)) kind = Token::Kind::Letter;
    if (IsDigit(byte)) kind = Token::Kind::Digit;
    if (byte == kSpaceByte) kind = Token::Kind::Space;
    if (byte == kQuoteByte) place = Place::String;
    tokens_.push_back({kind, byte, t, 1});
    ++t;
  }
}

LineWarning LineWarnings::At(WarningKind kind, const AcceptedLine& line, size_t typedAt,
                             size_t typedEnd) const {
  const TypedKeys& keys = *line.keys;
  LineWarning warning;
  warning.kind = kind;
  warning.textLine = line.textLine;
  warning.column = keys.ColumnOf(keys.KeyOfTyped(typedAt));
  warning.width = std::max(warning.column, keys.ColumnOf(keys.KeyOfTyped(typedEnd))) -
                  warning.column;
  warning.inputOffset = line.inputOffset;
  warning.inputLength = line.inputLength;
  return warning;
}

void LineWarnings::CheckLength(const AcceptedLine& line) {
  const TypedKeys& keys = *line.keys;
  const size_t typed = keys.Count();
  if (typed <= kEditorLineKeys) return;
  size_t saved = 0;
  for (const Token& token : tokens_) {
    if (token.kind != Token::Kind::Keyword) continue;
    const Keyword& keyword = kKeywordTable[token.byte - kFirstKeywordCode];
    if (keyword.abbreviation != kNoAbbreviation && token.typedSize == keyword.keyword.size()) {
      saved += keyword.keyword.size() - keyword.abbreviation.size();
    }
  }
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

size_t LineWarnings::ReadJumps(size_t keyword, size_t keywordLast, size_t at, bool list,
                               const AcceptedLine& line) {
  const TypedKeys& keys = *line.keys;
  const size_t size = tokens_.size();
  const auto skipSpaces = [&] {
    while (at < size && tokens_[at].kind == Token::Kind::Space) ++at;
  };
  std::string digits;
  while (true) {
    skipSpaces();
    const size_t first = at;
    digits.clear();
    size_t end = at;
    for (; at < size && (tokens_[at].kind == Token::Kind::Digit ||
                         tokens_[at].kind == Token::Kind::Space);
         ++at) {
      if (tokens_[at].kind != Token::Kind::Digit) continue;
      if (!digits.empty() || tokens_[at].byte != '0') digits += static_cast<char>(tokens_[at].byte);
      end = at + 1;
    }
    at = end;
    if (end > first) {
      if (digits.empty()) digits.push_back('0');
      uint32_t target = 0;
      for (const char digit : digits) target = target * 10 + static_cast<uint32_t>(digit - '0');
      if (digits.size() > 5) target = kNoLineFrom;
      if (target > number_ || target >= kNoLineFrom || !present_[target]) {
        const Token& last = tokens_[end - 1];
        LineWarning warning =
            At(WarningKind::NoSuchLine, line, tokens_[first].typedAt, last.typedAt + 1);
        const Token& closing = tokens_[keywordLast];
        warning.text = NoSuchLineText(
            keys.TextOf(keys.KeyOfTyped(tokens_[keyword].typedAt),
                        keys.KeyOfTyped(closing.typedAt + closing.typedSize)),
            digits);
        if (target > number_ && target < kNoLineFrom) {
          forward_.push_back({target, std::move(warning)});
        } else {
          warnings_.push_back(std::move(warning));
        }
      }
    }
    if (!list) return at;
    skipSpaces();
    if (at >= size || tokens_[at].kind != Token::Kind::Other || tokens_[at].byte != ',') {
      return at;
    }
    ++at;
  }
}

size_t LineWarnings::ReadName(size_t at, const AcceptedLine& line) {
  const size_t size = tokens_.size();
  const size_t first = at;
  name_.clear();
  size_t end = at;
  for (; at < size && (tokens_[at].kind == Token::Kind::Letter ||
                       tokens_[at].kind == Token::Kind::Digit ||
                       tokens_[at].kind == Token::Kind::Space);
       ++at) {
    if (tokens_[at].kind == Token::Kind::Space) continue;
    name_ += static_cast<char>(tokens_[at].byte);
    end = at + 1;
  }
  at = end;
  const auto nextNotSpace = [&](size_t from) {
    while (from < size && tokens_[from].kind == Token::Kind::Space) ++from;
    return from;
  };
  size_t type = 0;
  if (const size_t next = nextNotSpace(at); next < size && tokens_[next].kind == Token::Kind::Other &&
                                             (tokens_[next].byte == '$' || tokens_[next].byte == '%')) {
    type = tokens_[next].byte == '$' ? 1 : 2;
    name_ += static_cast<char>(tokens_[next].byte);
    at = end = next + 1;
  }
  NameKind kind = NameKind::Plain;
  if (const size_t next = nextNotSpace(at);
      next < size && tokens_[next].kind == Token::Kind::Other && tokens_[next].byte == '(') {
    kind = NameKind::Array;
  }
  size_t before = first;
  while (before > 0 && tokens_[before - 1].kind == Token::Kind::Space) --before;
  if (before > 0 && tokens_[before - 1].kind == Token::Kind::Keyword &&
      tokens_[before - 1].byte == kFnCode) {
    kind = NameKind::Function;
  }
  const size_t letters = name_.size() - (type == 0 ? 0 : 1);
  const auto c1 = static_cast<uint8_t>(name_[0]);
  const auto c2 = letters > 1 ? static_cast<uint8_t>(name_[1]) : uint8_t{0};
  if (kind == NameKind::Plain && c1 == 'S' && c2 == 'T' && type == 0) return at;
  if (kind == NameKind::Plain && c1 == 'T' && c2 == 'I' && type != 2) return at;
  const size_t key = ((KeyCharacter(c1) * kKeyCharacters + (c2 == 0 ? 0 : KeyCharacter(c2))) * 3 +
                      type) * 3 +
                     static_cast<size_t>(kind);
  std::vector<Spelling>& spellings = spellings_[key];
  for (const Spelling& spelling : spellings) {
    if (spelling.name == name_) return at;
  }
  if (!spellings.empty()) {
    std::string keyText = name_.substr(0, std::min<size_t>(letters, 2));
    if (type != 0) keyText += name_.back();
    const std::string shown = NameText(name_);
    const std::string shownKey = NameText(keyText);
    const Token& last = tokens_[end - 1];
    for (const Spelling& spelling : spellings) {
      LineWarning warning =
          At(WarningKind::OneVariable, line, tokens_[first].typedAt, last.typedAt + 1);
      warning.text = OneVariableText(shown, NameText(spelling.name), spelling.line, shownKey);
      warnings_.push_back(std::move(warning));
    }
  }
  spellings.push_back({name_, number_});
  return at;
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
  std::stable_sort(warnings_.begin(), warnings_.end(),
                   [](const LineWarning& a, const LineWarning& b) {
                     if (a.textLine != b.textLine) return a.textLine < b.textLine;
                     if (a.column != b.column) return a.column < b.column;
                     return a.kind < b.kind;
                   });
  return warnings_;
}

}  // namespace c64
