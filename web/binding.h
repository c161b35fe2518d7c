// What the page's C binding shares between its files: the records the page
// reads (32-bit fields, little endian, in the module's memory) and the
// layout table that tells the page where each field is, taken from the
// records themselves so that the script never copies an offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes/checksums.h"
#include "core/codes/line_codes.h"
#include "core/convert_options.h"
#include "core/summary/run_summary.h"

namespace web {

// The module's memory is 32 bits wide, so every size and offset in it fits.
inline uint32_t Address(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

inline uint32_t Word(uint64_t value) {
  return static_cast<uint32_t>(value);
}

// A text in the module's memory: a reason, a file name.
struct WebText {
  uint32_t pointer;
  uint32_t size;
};

inline WebText TextOf(std::string_view text) {
  return {Address(text.data()), Word(text.size())};
}

// One field of a record as the page looks it up: `record.field` at `offset`
// (or a value the page takes by name, such as an option's bit).
struct FieldPlace {
  std::string_view record;
  std::string_view field;
  size_t offset;
};

// A record's fields and its size, for the layout table.
#define WEB_FIELD(Type, field)           \
  ::web::FieldPlace {                    \
#Type, #field, offsetof(Type, field) \
  }
#define WEB_SIZE(Type)                \
  ::web::FieldPlace {                 \
#Type, "recordSize", sizeof(Type) \
  }

// Appends `record.field=offset;` for each place.
void AppendPlaces(const FieldPlace* first, size_t count, std::string& layout);

// The options of a conversion as the page passes them, one bit each. The
// page's script takes each bit by the name of its option (web_layout).
enum WebOption : uint32_t {
  kWebNames = 1,     // -c
  kWebCapitals = 2,  // -u
  kWebSpaces = 4,    // -s
};
inline constexpr FieldPlace kWebOptionPlaces[] = {{"WebOption", "names", kWebNames},
                                                  {"WebOption", "capitals", kWebCapitals},
                                                  {"WebOption", "spaces", kWebSpaces}};

inline c64::PackOptions PackOptionsOf(uint32_t options) {
  return {.withNames = (options & kWebNames) != 0,
          .upperCase = (options & kWebCapitals) != 0,
          .keepSpaces = (options & kWebSpaces) != 0};
}

inline c64::ListOptions ListOptionsOf(uint32_t options) {
  return {.withNames = (options & kWebNames) != 0,
          .upperCase = (options & kWebCapitals) != 0,
          .keepSpaces = (options & kWebSpaces) != 0};
}

// The page's controls, where the console's summary names its options.
inline constexpr c64::OptionWords kPageOptionWords{
    .reasons = "the list below",
    .capitals = "the \u201cListing in capitals\u201d box",
    .names = "\u201cControl codes by name\u201d",
    .codes = "the magazine's line codes ",
    .namesAndCodes = " with "};

// A magazine as the page names it: 0 for none, else one more than its place
// in c64::kChecksums.
inline const c64::ChecksumInfo* ChecksumOf(uint32_t checksum) {
  return checksum == 0 || checksum > c64::kChecksums.size() ? nullptr
                                                            : &c64::kChecksums[checksum - 1];
}

// The CHECK lines after packing with a magazine's codes, as the console
// writes them (c64::CodeCheckLines): the page has no table of codes beside
// the listing, so one for each line whose code differs, in their order.
std::vector<std::string> CheckLines(const c64::PackCodeCheck& check);

// Each file's records for the layout table.
void AppendCodePlaces(std::string& layout);
void AppendImagePlaces(std::string& layout);

}  // namespace web
