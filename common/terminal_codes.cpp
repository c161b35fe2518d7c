#include "common/terminal_codes.h"

#include <algorithm>
#include <array>

namespace c64 {

namespace {

// Number of continuation bytes that follow a UTF-8 lead byte.
uint8_t ContinuationsAfter(uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return 1;
  if (byte >= 0xE0 && byte <= 0xEF) return 2;
  if (byte >= 0xF0 && byte <= 0xF4) return 3;
  return 0;
}

bool IsContinuation(uint8_t byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

struct KeySequence {
  std::string_view sequence;
  uint8_t scanCode;
};

// xterm, VT220 and Linux console forms of the keys with scan codes.
constexpr std::array kKeySequences{
    KeySequence{"OP", kScanF1},        KeySequence{"OQ", 0x3C},
    KeySequence{"OR", 0x3D},           KeySequence{"OS", 0x3E},
    KeySequence{"[[A", kScanF1},       KeySequence{"[[B", 0x3C},
    KeySequence{"[[C", 0x3D},          KeySequence{"[[D", 0x3E},
    KeySequence{"[[E", 0x3F},          KeySequence{"[11~", kScanF1},
    KeySequence{"[12~", 0x3C},         KeySequence{"[13~", 0x3D},
    KeySequence{"[14~", 0x3E},         KeySequence{"[15~", 0x3F},
    KeySequence{"[17~", 0x40},         KeySequence{"[18~", 0x41},
    KeySequence{"[19~", 0x42},         KeySequence{"[20~", 0x43},
    KeySequence{"[21~", kScanF10},     KeySequence{"[23~", kScanF11},
    KeySequence{"[24~", kScanF12},     KeySequence{"[1~", kScanHome},
    KeySequence{"[7~", kScanHome},     KeySequence{"[2~", kScanInsert},
    KeySequence{"[3~", kScanDelete},   KeySequence{"[4~", kScanEnd},
    KeySequence{"[8~", kScanEnd},      KeySequence{"[5~", kScanPageUp},
    KeySequence{"[6~", kScanPageDown}, KeySequence{"A", kScanUp},
    KeySequence{"B", kScanDown},       KeySequence{"C", kScanRight},
    KeySequence{"D", kScanLeft},       KeySequence{"H", kScanHome},
    KeySequence{"F", kScanEnd},
};

// The length of the valid UTF-8 sequence of two or more bytes at the start
// of `bytes` (no overlong forms, no surrogates, nothing above U+10FFFF), and
// its code point; a length of 0 when there is none.
struct Utf8Sequence {
  size_t length = 0;
  uint32_t codePoint = 0;
};
Utf8Sequence MultiByteSequenceAt(std::string_view bytes) {
  const auto lead = static_cast<uint8_t>(bytes[0]);
  const size_t continuations = ContinuationsAfter(lead);
  if (continuations == 0 || bytes.size() <= continuations) return {};
  // The second byte's range rules out overlong forms, surrogates and values
  // above U+10FFFF.
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  uint32_t codePoint = lead & (0x3Fu >> continuations);
  for (size_t i = 1; i <= continuations; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    if (i == 1 ? byte < low || byte > high : !IsContinuation(byte)) return {};
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  return {continuations + 1, codePoint};
}

bool IsFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

void CursorModel::NewLine(ScreenSink& out) {
  out.Text('\n');
  if (row_ < rows_) {
    ++row_;
  } else if (lowestTextRow_ > 0) {
    --lowestTextRow_;  // the screen scrolled: the text moved up with it
  }
}

void CursorModel::FinishCharacter(ScreenSink& out) {
  if (!wrapDue_) return;
  wrapDue_ = false;
  justWrapped_ = true;
  out.EndWrappedRow();
  column_ = 1;
  if (row_ < rows_) {
    ++row_;
  } else if (lowestTextRow_ > 0) {
    --lowestTextRow_;
  }
}

void CursorModel::Put(uint8_t byte, ScreenSink& out) {
  if (continuationsLeft_ > 0) {
    if (IsContinuation(byte)) {
      out.Text(static_cast<char>(byte));
      if (--continuationsLeft_ == 0) FinishCharacter(out);
      return;
    }
    continuationsLeft_ = 0;  // a broken sequence: the terminal shows what it had
    FinishCharacter(out);
  }
  justWrapped_ = false;
  const uint8_t shown = ShownByte(byte);
  switch (shown) {
    case kBell:
      out.Text(static_cast<char>(kBell));
      return;
    case kBackspace:
      if (column_ > 1) {
        --column_;
        out.Text(static_cast<char>(kBackspace));
      }
      return;
    case kCarriageReturn:
      column_ = 1;
      out.Text('\r');
      return;
    case kLineFeed:
      NewLine(out);
      return;
    default:
      break;
  }
  out.Text(static_cast<char>(shown));
  lowestTextRow_ = std::max(lowestTextRow_, row_);
  if (column_ >= columns_) {
    wrapDue_ = true;
  } else {
    ++column_;
  }
  continuationsLeft_ = ContinuationsAfter(shown);
  if (continuationsLeft_ == 0) FinishCharacter(out);
}

bool CursorModel::Place(int column, int row, ScreenSink& out) {
  if (!InWindow(column, row)) return false;
  if (continuationsLeft_ > 0) {
    continuationsLeft_ = 0;
    FinishCharacter(out);
  }
  justWrapped_ = false;
  out.MoveTo(column, row);
  column_ = column;
  row_ = row;
  return true;
}

bool IsCompleteKeySequence(std::string_view sequence) {
  if (sequence.empty()) return false;
  if (sequence[0] == 'O') return sequence.size() >= 2;
  if (sequence[0] != '[') return true;
  // The Linux console sends F1 to F5 as ESC [ [ letter.
  if (sequence.size() >= 2 && sequence[1] == '[') return sequence.size() >= 3;
  return sequence.size() >= 2 && IsFinalByte(sequence.back());
}

uint8_t ScanCodeOf(std::string_view sequence) {
  // Alt with a key, or anything but CSI and SS3, has no scan code here.
  if (sequence.empty() || (sequence[0] != '[' && sequence[0] != 'O')) return kScanUnknown;
  // Modified keys carry parameters ("[1;5A", "[15;2~", "O5P"): keep the key.
  std::string key(sequence);
  if (key.size() >= 2 && key[0] == '[' && key[1] != '[') {
    const size_t semicolon = key.find(';');
    if (semicolon != std::string::npos) {
      const std::string first = key.substr(1, semicolon - 1);
      key = first == "1" ? std::string(1, key.back()) : "[" + first + key.back();
    } else if (key.size() == 2) {
      key = key.substr(1);
    }
  } else if (key.size() == 3 && key[0] == 'O') {
    key = std::string("O") + key.back();
  } else if (key.size() == 2 && key[0] == 'O' && key[1] >= 'A' && key[1] <= 'H') {
    key = key.substr(1);  // cursor keys in application mode
  }
  for (const KeySequence& known : kKeySequences) {
    if (known.sequence == key) return known.scanCode;
  }
  return kScanUnknown;
}

std::string NameAsShown(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  while (!name.empty()) {
    const Utf8Sequence sequence = MultiByteSequenceAt(name);
    if (sequence.length > 0) {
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

std::optional<CursorReport> FindCursorReport(std::string_view bytes) {
  for (size_t start = bytes.find('\x1b'); start != std::string_view::npos;
       start = bytes.find('\x1b', start + 1)) {
    size_t i = start + 1;
    if (i >= bytes.size() || bytes[i] != '[') continue;
    uint32_t numbers[2] = {0, 0};
    bool ok = true;
    for (int part = 0; part < 2 && ok; ++part) {
      const size_t digitsStart = ++i;
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - digitsStart < 5) {
        numbers[part] = numbers[part] * 10 + static_cast<uint32_t>(bytes[i] - '0');
        ++i;
      }
      const char expected = part == 0 ? ';' : 'R';
      ok = i > digitsStart && i < bytes.size() && bytes[i] == expected;
    }
    if (!ok) continue;
    CursorReport report;
    report.row = static_cast<int>(numbers[0]);
    report.column = static_cast<int>(numbers[1]);
    report.typedAhead = std::string(bytes.substr(0, start)) + std::string(bytes.substr(i + 1));
    return report;
  }
  return std::nullopt;
}

}  // namespace c64
