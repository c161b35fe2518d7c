#include "core/keyword_table.h"

namespace c64 {

namespace {

// Every code in order, and no stray marker: checked when the table is built.
constexpr bool TableIsInCodeOrder() {
  for (size_t i = 0; i < kKeywordTable.size(); ++i) {
    if (kKeywordTable[i].code != kFirstKeywordCode + i) return false;
  }
  return kKeywordTable.back().code == 0xCC;
}
static_assert(TableIsInCodeOrder());

}  // namespace

void MapLettersToProgram(std::string& text) {
  // A table lookup per byte: every line of a listing passes through here.
  static constexpr auto kToProgram = [] {
    std::array<uint8_t, 256> table{};
    for (size_t byte = 0; byte < table.size(); ++byte) {
      table[byte] = MapLetterToProgram(static_cast<uint8_t>(byte));
    }
    return table;
  }();
  for (char& c : text) c = static_cast<char>(kToProgram[static_cast<uint8_t>(c)]);
}

}  // namespace c64
