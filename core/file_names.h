// File names split into folder, name and extension, as the outputs are named.
#pragma once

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

}  // namespace c64
