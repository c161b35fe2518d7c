// The two conversions whole, in memory: a listing into a program file (and
// the listing of the accepted lines), and a program file back into a
// listing. The loops themselves are Packer (packer.h) and Lister (lister.h).
// Nothing here does I/O or throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/conversion.h"
#include "core/convert_options.h"
#include "core/lister.h"
#include "core/packer.h"

namespace c64 {

// Whole conversions in memory.
struct PackResult {
  std::string program;
  std::string listing;        // empty unless asked for
  std::vector<Event> events;  // a progress figure only when it changed
};
PackResult Pack(std::string_view listing, PackOptions options = {});

struct ListResult {
  ListEnd end = ListEnd::Complete;
  std::string listing;
  std::vector<Event> events;
  uint64_t programBytes = 0;  // of the file, up to its end marker: those after it are not listed
  EditorBreakingLines editorBreaking;
};
ListResult List(std::string_view program, ListOptions options = {});

}  // namespace c64
