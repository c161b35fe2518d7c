#include "common/terminal_codes.h"

#include <array>
#include <cstdio>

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

bool IsFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

void CursorModel::NewLine(std::string& out) {
  out += '\n';
  if (row_ < rows_) ++row_;
}

void CursorModel::FinishCharacter(std::string& out) {
  if (!wrapDue_) return;
  wrapDue_ = false;
  out += '\r';
  column_ = 1;
  NewLine(out);
}

void CursorModel::Put(uint8_t byte, std::string& out) {
  if (continuationsLeft_ > 0) {
    if (IsContinuation(byte)) {
      out += static_cast<char>(byte);
      if (--continuationsLeft_ == 0) FinishCharacter(out);
      return;
    }
    continuationsLeft_ = 0;  // a broken sequence: the terminal shows what it had
    FinishCharacter(out);
  }
  const uint8_t shown = ShownByte(byte);
  switch (shown) {
    case kBell:
      out += static_cast<char>(kBell);
      return;
    case kBackspace:
      if (column_ > 1) {
        --column_;
        out += static_cast<char>(kBackspace);
      }
      return;
    case kCarriageReturn:
      column_ = 1;
      out += '\r';
      return;
    case kLineFeed:
      NewLine(out);
      return;
    default:
      break;
  }
  out += static_cast<char>(shown);
  if (column_ >= columns_) {
    wrapDue_ = true;
  } else {
    ++column_;
  }
  continuationsLeft_ = ContinuationsAfter(shown);
  if (continuationsLeft_ == 0) FinishCharacter(out);
}

bool CursorModel::Place(uint8_t column, uint8_t row, std::string& out) {
  if (!InWindow(column, row)) return false;
  if (continuationsLeft_ > 0) {
    continuationsLeft_ = 0;
    FinishCharacter(out);
  }
  char sequence[16];
  std::snprintf(sequence, sizeof sequence, "\x1b[%u;%uH", static_cast<unsigned>(row),
                static_cast<unsigned>(column));
  out += sequence;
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
    report.row = static_cast<uint16_t>(numbers[0]);
    report.column = static_cast<uint16_t>(numbers[1]);
    report.typedAhead = std::string(bytes.substr(0, start)) + std::string(bytes.substr(i + 1));
    return report;
  }
  return std::nullopt;
}

}  // namespace c64
