// File names split into folder, name and extension, as the outputs are named.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace c64 {

struct FileNameParts {
  std::string directory;  // up to and including the last '/', '\' or ':', at most 67 characters
  std::string name;       // up to the first '.' after it, at most 8 characters
  std::string extension;  // the rest, from the '.', at most 4 characters
};

// Splits a file name; outputs are named after `name`, so they land in the
// current directory whatever folder the input is in. In a part that is valid
// UTF-8 the limits count characters (whole UTF-8 sequences), otherwise bytes,
// so that a cut never leaves half a character; each part decides for itself.
FileNameParts SplitFileName(std::string_view path);

// The outputs, each named after a name part and its own extension.
enum class OutputKind : uint8_t {
  Program,        // NAME.bas, the packed program
  AcceptedLines,  // NAME.out, the accepted lines as converted (baspack -o)
  Listing,        // NAME.txt, the listed program
  CodeTable,      // NAME.ref, a table of line codes (Ahoy!'s)
};

// The output's extension, from the dot: ".bas", ".out", ".txt", ".ref".
std::string_view OutputExtension(OutputKind kind);

// `name` (a name part, as SplitFileName gives it) with the output's extension.
std::string OutputName(std::string_view name, OutputKind kind);

// Whether `name` ends in `extension` (given in lower case), whatever the
// case of its letters, as DOS and Windows read names.
bool HasExtension(std::string_view name, std::string_view extension);

// The file of `kind` beside `path`: the same folder and whole name, its last
// extension replaced (NAME.ref beside a listing, which BASPACK reads there).
std::string NameBeside(std::string_view path, OutputKind kind);

}  // namespace c64
