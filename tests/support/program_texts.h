// The console texts of the two programs as the tests expect them, without a
// terminal: the banner each run starts with, and the usage for a wrong
// command line.
#pragma once

#include <string>

namespace testing_support {

inline const std::string kBaspackBanner =
    "\r\nBASPACK V1.0\r\n   packs YOUR typed-in listings into c64 basic files\r\n"
    "   BASIC V2\r\n\r\n";
inline const std::string kBaspackUsage =
    "Usage:  BASPACK [-o] <FileName.Extension>\r\n\r\n"
    "Creates a c64 file <FileName>.bas plus an additional <FileName>.out if -o\r\n"
    "specified\r\n";

inline const std::string kBaslistBanner =
    "\r\nBasList V1.0\r\n   lists c64 basic files as plain text\r\n"
    "   converts YOUR old 64er listings to text format\r\n\r\n";
inline const std::string kBaslistUsage =
    "Usage:  BasList <FileName.Extension>\r\n\r\n"
    "Creates an ASCII-file <FileName>.txt from a c64 basic file\r\n";

}  // namespace testing_support
