/*
 * Splits an argument list into single option letters and a closing file name, giving up with an
 * empty result at the first argument that breaks the form.
 */
#include "run/command_line.h"

#include <algorithm>

namespace c64 {

std::optional<OptionLetters> ReadOptionLetters(std::span<const std::string_view> arguments,
                                               std::string_view known,
                                               std::span<const std::string_view> noFileNames) {
  if (arguments.empty()) return std::nullopt;
  if (arguments.size() == 1 &&
      std::find(noFileNames.begin(), noFileNames.end(), arguments[0]) != noFileNames.end()) {
    return std::nullopt;
  }
  OptionLetters read;
  for (const std::string_view option : arguments.first(arguments.size() - 1)) {
    if (option.size() < 2 || option[0] != '-') return std::nullopt;
    for (const char letter : option.substr(1)) {
      // Has looks through the letters of all arguments read so far, so `-c -c` fails just as `-cc`
      // does.
      if (known.find(letter) == std::string_view::npos || read.Has(letter)) return std::nullopt;
      read.letters += letter;
    }
  }
  // This is a view of the caller's argument, whose text has to outlive the result.
  read.fileName = arguments.back();
  return read;
}

}  // namespace c64
