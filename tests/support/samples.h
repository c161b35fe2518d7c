// The two-line program the tests share: 10 print "hi" and 20 goto 10, as a
// listing and as the 22-byte program file it packs into.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>

#include "core/line_faults.h"

namespace testing_support {

// A string of the given byte values: Bytes({0x01, 0x08}).
inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int v : values) bytes += static_cast<char>(v);
  return bytes;
}

inline const std::string kSampleListing = "10 print \"hi\"\r\n20 goto 10\r\n";
inline const std::string kSampleProgram(
    "\x01\x08\x0b\x08\x0a\x00\x99\x22\x48\x49\x22\x00\x13\x08\x14\x00\x89\x31\x30\x00\x00\x00", 22);

// BASPACK's -o listing of kSampleListing: the accepted lines as converted.
inline const std::string kSampleConverted =
    "10 \x99\"HI\"\r\n20 \x89"
    "10\r\n";

}  // namespace testing_support

namespace c64 {

// Faults as test failures show them: the fault's number, its column and width.
inline void PrintTo(const FaultPlace& place, std::ostream* out) {
  *out << "{fault " << static_cast<int>(place.fault) << ", column " << place.column << ", width "
       << place.width << "}";
}

}  // namespace c64
