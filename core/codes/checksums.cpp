/*
 * Works out the one-byte codes printed beside listing lines, writes them in each printed form and
 * reads them back. LineCode picks the function for a Checksum; the one state passed from line to
 * line is the quote mode, so lines must go through in listing order, with the returned `after`
 * given to the next call. WriteCodeText does the formatting for both CodeText and
 * AppendPrintedCode. TakeOffPrintedCode undoes the end-of-line forms, while ReadCodeTable fills a
 * CodeTable from rows like those AppendCodeTableRow writes.
 */
#include "core/codes/checksums.h"

#include <bit>

#include "core/keyword_table.h"
#include "core/numbers.h"
#include "core/text_lines.h"

namespace c64 {

namespace {

constexpr uint8_t kBodyEnd = 0x00;

constexpr uint8_t Low(uint16_t number) {
  return static_cast<uint8_t>(number & 0xFF);
}
constexpr uint8_t High(uint16_t number) {
  return static_cast<uint8_t>(number >> 8);
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// One to three digits, at most 255.
std::optional<uint8_t> SmallNumber(std::string_view digits) {
  // Leading zeros are allowed, so "063" gives 63; "256" passes this length test but fails the
  // range test below.
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  unsigned value = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 255) return std::nullopt;
  return static_cast<uint8_t>(value);
}

std::string_view WithoutTrailingSpaces(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// `text` ends in `tail` that follows at least one space: the text before
// those spaces; empty otherwise.
std::optional<std::string_view> BeforeSpacedTail(std::string_view text, size_t tailSize) {
  // The size test comes first because the index would wrap below zero for a text no longer than
  // its tail.
  if (text.size() <= tailSize || text[text.size() - tailSize - 1] != ' ') return std::nullopt;
  return WithoutTrailingSpaces(text.substr(0, text.size() - tailSize));
}

// Only `text` is folded, so `lower` must already be in lower case.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 0x20) : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

const ChecksumInfo* FindChecksum(std::string_view name) {
  for (const ChecksumInfo& info : kChecksums) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

// Indexes by the enum's value, which is right only while kChecksums keeps the enum's order; the
// static_assert below holds it to that.
const ChecksumInfo& InfoOf(Checksum checksum) {
  return kChecksums[static_cast<size_t>(checksum)];
}

std::vector<ChecksumInfo> OtherVersions(Checksum checksum) {
  std::vector<ChecksumInfo> others;
  for (const ChecksumInfo& info : kChecksums) {
    if (info.form == InfoOf(checksum).form && info.checksum != checksum) others.push_back(info);
  }
  return others;
}

static_assert([] {
  for (size_t i = 0; i < kChecksums.size(); ++i) {
    if (static_cast<size_t>(kChecksums[i].checksum) != i) return false;
  }
  return true;
}());

uint8_t Sum64erCode(StoredLine line) {
  unsigned sum = 0;
  const auto add = [&](uint8_t b) {
    if (b != kSpaceByte) sum += b;
  };
  add(Low(line.number));
  add(High(line.number));
  for (const char c : line.body) add(static_cast<uint8_t>(c));
  return static_cast<uint8_t>(sum);
}

uint8_t Rotated64erCode(StoredLine line) {
  unsigned sum = 0;
  unsigned k = 0;  // bytes counted so far; a skipped space is not counted
  const auto add = [&](uint8_t b) {
    if (b == kSpaceByte) return;
    // The rotation stays within eight bits because `b` is a uint8_t: 0x81 rotated by one is 0x03.
    // It makes the order count: bytes 1, 2 at k = 0, 1 add 1 + 4 = 5, but 2, 1 add 2 + 2 = 4.
    sum += std::rotl(b, static_cast<int>(k % 8));
    ++k;
  };
  add(Low(line.number));
  add(High(line.number));
  for (const char c : line.body) add(static_cast<uint8_t>(c));
  return static_cast<uint8_t>(sum);
}

uint8_t Ahoy1Code(std::string_view body) {
  uint8_t v = 0;
  const auto add = [&](uint8_t b) {
    // The sum is doubled after each counted byte, and the end byte, though zero, doubles it once
    // more: a body of 0x99 gives 0x132, kept as 0x32, then 0x64.
    if (b != kSpaceByte) v = static_cast<uint8_t>((v + b) * 2);
  };
  for (const char c : body) add(static_cast<uint8_t>(c));
  add(kBodyEnd);
  return v;
}

// For the body 0x99 with the mode off, v becomes (0x99 + 1) ^ 1 = 0x9B, and the end byte makes it
// 0x9B ^ 2 = 0x99. `p` counts the bytes not skipped, so a space outside quotes moves neither v nor
// p.
Ahoy2Code Ahoy2CodeOf(std::string_view body, QuoteMode before) {
  bool quoted = before.on;
  uint8_t v = 0;
  unsigned p = 0;
  const auto add = [&](uint8_t b) {
    // Toggled before the tests below, so an opening quote is already handled as quoted and a
    // closing one as unquoted.
    if (b == kQuoteByte) quoted = !quoted;
    if (!quoted && b == kSpaceByte) return;
    ++p;
    // An extra one is added for a byte at or above a threshold, which itself changes with the
    // quote mode.
    const unsigned c = b >= (quoted ? kQuoteByte : kSpaceByte) ? 1 : 0;
    v = static_cast<uint8_t>(((v + b + c) & 0xFF) ^ (p & 0xFF));
  };
  for (const char c : body) add(static_cast<uint8_t>(c));
  add(kBodyEnd);
  return {v, {quoted}};
}

uint8_t Ahoy3Code(StoredLine line) {
  uint8_t v = static_cast<uint8_t>(((Low(line.number) + High(line.number)) & 0xFF) ^ 1);
  bool quoted = false;
  unsigned p = 1;  // the line number counted as the first
  const auto add = [&](uint8_t b) {
    if (b == kQuoteByte) quoted = !quoted;
    if (!quoted && b == kSpaceByte) return;
    ++p;
    v = static_cast<uint8_t>(((v + b) & 0xFF) ^ (p & 0xFF));
  };
  for (const char c : line.body) add(static_cast<uint8_t>(c));
  add(kBodyEnd);
  return v;
}

// The line number counts as its typed digits, not as two stored bytes: "10" adds 0x31 + 0x30 = 97.
uint8_t ComputeCode(std::string_view typed) {
  unsigned sum = 0;
  for (const char c : typed) {
    const auto b = static_cast<uint8_t>(c);
    if (b != kSpaceByte) sum += b;
  }
  return static_cast<uint8_t>(sum);
}

// Checksums without a running quote mode hand `before` back unchanged, so a caller can store
// `after` whatever the checksum.
LineCodeResult LineCode(Checksum checksum, const LineForCode& line, QuoteMode before) {
  switch (checksum) {
    case Checksum::Sum64er:
      return {Sum64erCode(line.stored), before};
    case Checksum::Rotated64er:
      return {Rotated64erCode(line.stored), before};
    case Checksum::Ahoy1:
      return {Ahoy1Code(line.stored.body), before};
    case Checksum::Ahoy2: {
      const Ahoy2Code code = Ahoy2CodeOf(line.stored.body, before);
      return {code.code, code.after};
    }
    case Checksum::Ahoy3:
      return {Ahoy3Code(line.stored), before};
    case Checksum::Compute:
      return {ComputeCode(line.typed), before};
  }
  return {0, before};
}

namespace {

// The code's text without its frame into `text`, which holds three
// characters: its length. Every accepted line's code is written, so no
// string is made for it.
size_t WriteCodeText(CodeForm form, uint8_t code, char* text) {
  switch (form) {
    case CodeForm::Angled:
      text[0] = static_cast<char>('0' + code / 100);
      text[1] = static_cast<char>('0' + code / 10 % 10);
      text[2] = static_cast<char>('0' + code % 10);
      return 3;
    case CodeForm::Remark: {
      size_t length = 0;
      // Both tests look at the whole code, not at the digit, so the middle zero of 105 is kept
      // while 5 is written as one digit.
      if (code >= 100) text[length++] = static_cast<char>('0' + code / 100);
      if (code >= 10) text[length++] = static_cast<char>('0' + code / 10 % 10);
      text[length++] = static_cast<char>('0' + code % 10);
      return length;
    }
    case CodeForm::TableOfRef:
      // The high four bits come first: 0x0F is "AP" and 0x10 is "BA".
      text[0] = static_cast<char>('A' + (code >> 4));
      text[1] = static_cast<char>('A' + (code & 0x0F));
      return 2;
  }
  return 0;
}

}  // namespace

std::string UnknownMagazineFault(std::string_view name) {
  std::string text = "Unknown magazine `" + std::string(name) + "`: -k takes ";
  for (const ChecksumInfo& info : kChecksums) {
    (text += info.name) += info.name == kChecksums.back().name ? "." : ", ";
  }
  return text;
}

std::string MagazineFault(std::string_view name) {
  return FindChecksum(name) != nullptr ? std::string() : UnknownMagazineFault(name);
}

std::string CodeText(CodeForm form, uint8_t code) {
  // There is no terminator, so the length must go with the buffer. WriteCodeText has filled it by
  // the time the string's constructor copies, since arguments are evaluated first.
  char text[3];
  return {text, WriteCodeText(form, code, text)};
}

void AppendPrintedCode(CodeForm form, uint8_t code, std::string& line) {
  char text[3];
  const size_t length = WriteCodeText(form, code, text);
  switch (form) {
    case CodeForm::Angled:
      line.append(" <").append(text, length) += '>';
      return;
    case CodeForm::Remark:
      line.append(" :rem ").append(text, length);
      return;
    case CodeForm::TableOfRef:
      (line += ' ').append(text, length);
      return;
  }
}

PrintedCode TakeOffPrintedCode(CodeForm form, std::string_view line) {
  const std::string_view text = WithoutTrailingSpaces(line);
  // Holds the line as it came, trailing spaces included, so a line without a code is not changed
  // by the attempt.
  const PrintedCode none{line, std::nullopt};
  if (form == CodeForm::Angled) {
    constexpr size_t kSize = 5;  // <nnn>
    if (text.size() < kSize || text.back() != '>' || text[text.size() - kSize] != '<') return none;
    const std::optional<uint8_t> code = SmallNumber(text.substr(text.size() - 4, 3));
    // All the spaces before the code go with it: `10 END  <063>` comes back as `10 END`.
    const std::optional<std::string_view> before = BeforeSpacedTail(text, kSize);
    if (!code || !before) return none;
    return {*before, code};
  }
  if (form == CodeForm::Remark) {
    size_t digits = 0;
    while (digits < text.size() && IsDigit(text[text.size() - 1 - digits])) ++digits;
    // With no digits, or more than three, this is empty and the line is refused below.
    const std::optional<uint8_t> code = SmallNumber(text.substr(text.size() - digits));
    // ":rem", then spaces, then the digits
    size_t spaces = 0;
    while (spaces + digits < text.size() && text[text.size() - 1 - digits - spaces] == ' ') {
      ++spaces;
    }
    constexpr std::string_view kRemark = ":rem";
    // For ":rem 34" the tail is 4 + 1 + 2 = 7 characters; it varies with the spaces and digits
    // found.
    const size_t tail = kRemark.size() + spaces + digits;
    // The size test must stand before the substr, whose start would otherwise wrap on a short
    // line.
    if (!code || spaces == 0 || text.size() < tail ||
        !EqualsIgnoringCase(text.substr(text.size() - tail, kRemark.size()), kRemark)) {
      return none;
    }
    const std::optional<std::string_view> before = BeforeSpacedTail(text, tail);
    if (!before) return none;
    return {*before, code};
  }
  return none;
}

std::optional<uint8_t> ReadLetterCode(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  unsigned code = 0;
  for (const char c : text) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
    // Sixteen letters cover four bits, so Q and beyond are refused.
    if (upper < 'A' || upper > 'P') return std::nullopt;
    code = code * 16 + static_cast<unsigned>(upper - 'A');
  }
  return static_cast<uint8_t>(code);
}

// A number past the end and a gap between rows both mean no code. The entries are wider than a
// byte so that kNoCode cannot be mistaken for a code from 0 to 255.
std::optional<uint8_t> CodeTable::CodeFor(uint16_t number) const {
  if (number >= codes_.size() || codes_[number] == kNoCode) return std::nullopt;
  return static_cast<uint8_t>(codes_[number]);
}

void CodeTable::Set(uint16_t number, uint8_t code) {
  // Grows only as far as the highest number set, filling the gap with kNoCode; the size_t keeps
  // 65535 + 1 from wrapping.
  if (codes_.size() <= number) codes_.resize(size_t{number} + 1, kNoCode);
  codes_[number] = code;
}

namespace {

constexpr char kTextEnd = 0x1A;  // Ctrl-Z

}  // namespace

bool CodeTableWantsMore(std::string_view text) {
  // A text of exactly kLongestCodeTable bytes still wants more, since one further byte decides
  // whether it is too long.
  return text.size() <= kLongestCodeTable && text.find(kTextEnd) == std::string_view::npos;
}

CodeTable ReadCodeTable(std::string_view text) {
  CodeTable table;
  // Cut first, so that a 00 byte or excess length after the Ctrl-Z does not spoil the table.
  // Without a Ctrl-Z, find gives npos and the whole text stays.
  text = text.substr(0, text.find(kTextEnd));
  if (text.find('\0') != std::string_view::npos) {
    table.text = CodeTableText::NoText;
    return table;
  }
  if (text.size() > kLongestCodeTable) {
    table.text = CodeTableText::TooLong;
    return table;
  }
  uint64_t rowNumber = 0;
  const auto readRow = [&](const TextLine& line) {
    const std::string_view row = line.text;
    // Blank rows are counted too, so firstFaultyRow is the row's place in the text.
    ++rowNumber;
    const size_t first = row.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;
    const size_t gap = row.find_first_of(" \t", first);
    const size_t letters = gap == std::string_view::npos ? gap : row.find_first_not_of(" \t", gap);
    const size_t last = row.find_last_not_of(" \t");
    bool read = false;
    if (letters != std::string_view::npos) {
      const std::string_view digits = row.substr(first, gap - first);
      // Takes everything up to the row's last character, so in `10 AP X` the four characters "AP
      // X" are refused.
      const std::optional<uint8_t> code = ReadLetterCode(row.substr(letters, last + 1 - letters));
      bool allDigits = !digits.empty() && digits.size() <= 5;
      for (const char c : digits) allDigits = allDigits && IsDigit(c);
      // A nonzero errorPosition stands for failure here, as the test below reads it.
      const ParsedNumber number = allDigits ? TextToNumber(digits) : ParsedNumber{0, 1};
      // 63999 is the highest line number C64 BASIC accepts; the bound also lets the cast to
      // uint16_t lose nothing.
      if (code && number.errorPosition == 0 && number.value <= 63999) {
        table.Set(static_cast<uint16_t>(number.value), *code);
        read = true;
      }
    }
    // The count goes up only for an unread row, and its old value of zero picks out the first.
    if (!read && table.faultyRows++ == 0) table.firstFaultyRow = rowNumber;
  };
  TextLineReader rows;
  rows.Feed(text, readRow);
  rows.Finish(readRow);
  return table;
}

void AppendCodeTableRow(uint16_t number, uint8_t code, std::string& table) {
  // A row for every line: the number's digits written as they come.
  char digits[5];
  size_t count = 0;
  // `count == 0` makes number 0 still give one digit. The digits come lowest first and are written
  // out backwards; five are enough for 65535.
  for (unsigned rest = number; count == 0 || rest > 0; rest /= 10) {
    digits[count++] = static_cast<char>('0' + rest % 10);
  }
  while (count > 0) table += digits[--count];
  AppendPrintedCode(CodeForm::TableOfRef, code, table);
  table += "\r\n";
}

}  // namespace c64
