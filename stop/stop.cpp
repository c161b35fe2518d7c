#include "stop/stop.h"

#include <cstdio>
#include <string_view>

namespace c64 {

namespace {

// FNV-1a over the file's own name, folded to 16 bits; the folder is left out so
// that the number does not depend on where the source was built.
uint16_t FileNumber(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (const char c : path) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace

CallSite CallSiteOf(const std::source_location& where) {
  return {FileNumber(where.file_name()), static_cast<uint16_t>(where.line())};
}

std::string StopMessage(const Stop& stop) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.\r\n",
                static_cast<unsigned>(stop.errorNumber), static_cast<unsigned>(stop.site.file),
                static_cast<unsigned>(stop.site.line));
  return text;
}

void RaiseStop(uint16_t errorNumber, const std::source_location& where) {
  throw Stop{errorNumber, CallSiteOf(where)};
}

}  // namespace c64
