#include "console/key_sequences.h"

#include <array>
#include <string>

namespace c64 {

namespace {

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

}  // namespace c64
