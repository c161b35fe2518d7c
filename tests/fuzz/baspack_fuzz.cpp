// BASPACK's conversion of an arbitrary listing into a program file, which
// must parse back: every link is the address just after its line, line
// numbers rise from 1 to 63999, bodies are 1 to 250 bytes without 00, and the
// end marker is last. NAME.out holds exactly the accepted lines.
#include <cstdlib>
#include <string>

#include "core/convert.h"

namespace {

size_t CheckProgramFile(const std::string& file) {
  if (file.size() < 4 || c64::WordAt(file, 0) != c64::kLoadAddress) std::abort();
  size_t at = 2;
  size_t lines = 0;
  uint32_t lastNumber = 0;
  for (;; ++lines) {
    if (at + 2 > file.size()) std::abort();
    const uint16_t link = c64::WordAt(file, at);
    if (link == 0) break;
    if (at + c64::kLineHeaderSize > file.size()) std::abort();
    const uint16_t number = c64::WordAt(file, at + 2);
    if (number <= lastNumber || number > c64::kHighestLineNumber) std::abort();
    lastNumber = number;
    const size_t terminator = file.find('\0', at + c64::kLineHeaderSize);
    if (terminator == std::string::npos) std::abort();
    const size_t bodyLength = terminator - (at + c64::kLineHeaderSize);
    if (bodyLength == 0 || bodyLength > c64::kLongestBody) std::abort();
    // The address of a file byte k is 0x07FF + k.
    if (link != 0x07FF + terminator + 1) std::abort();
    at = terminator + 1;
  }
  if (at + 2 != file.size()) std::abort();
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  const c64::PackResult packed = c64::Pack(listing, true);
  const size_t lines = CheckProgramFile(packed.program);
  size_t listed = 0;
  for (size_t at = 0; (at = packed.listing.find("\r\n", at)) != std::string::npos; at += 2)
    ++listed;
  if (listed != lines) std::abort();
  int32_t lastPercent = -1;
  uint64_t lastError = 0;
  for (const c64::Event& event : packed.events) {
    if (event.kind == c64::Event::Kind::Progress) {
      if (event.percent < lastPercent || event.percent > 100) std::abort();
      lastPercent = event.percent;
    } else {
      if (event.errorCount != lastError + 1) std::abort();
      if (event.sourceOffset + event.sourceLength > size) std::abort();
      lastError = event.errorCount;
    }
  }
  return 0;
}
