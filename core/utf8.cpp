#include "core/utf8.h"

namespace c64 {

namespace {

// The lead bytes of UTF-8 sequences: their length and the range the second
// byte must lie in, which rules out overlong forms, surrogates and code
// points past U+10FFFF. Every further byte lies in 0x80 to 0xBF.
struct Utf8Lead {
  uint8_t first;
  uint8_t last;
  uint8_t length;
  uint8_t secondFirst;
  uint8_t secondLast;
};
constexpr Utf8Lead kUtf8Leads[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

const Utf8Lead* LeadFormOf(uint8_t lead) {
  for (const Utf8Lead& form : kUtf8Leads) {
    if (lead >= form.first && lead <= form.last) return &form;
  }
  return nullptr;
}

}  // namespace

Utf8Sequence Utf8SequenceAt(std::string_view bytes) {
  if (bytes.empty()) return {};
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return {1, lead};
  const Utf8Lead* form = LeadFormOf(lead);
  if (form == nullptr || bytes.size() < form->length) return {};
  uint32_t codePoint = lead & (0x7Fu >> form->length);
  for (size_t i = 1; i < form->length; ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    const uint8_t low = i == 1 ? form->secondFirst : 0x80;
    const uint8_t high = i == 1 ? form->secondLast : 0xBF;
    if (byte < low || byte > high) return {};
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
  }
  return {form->length, codePoint};
}

uint8_t Utf8ContinuationsAfter(uint8_t lead) {
  const Utf8Lead* form = LeadFormOf(lead);
  return form == nullptr ? 0 : form->length - 1;
}

}  // namespace c64
