// The command lines both programs take: options, then the file name. An
// option argument is `-` and one or more option letters (`-c -s` is `-cs`),
// each letter at most once in a run, in any order.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace c64 {

struct OptionLetters {
  std::string letters;  // the letters given, in the order given
  std::string_view fileName;
  bool Has(char letter) const { return letters.find(letter) != std::string::npos; }
};

// The last argument is the file name and those before it are options made
// of `known` letters. One argument alone is a file name, unless it is one of
// `noFileNames` (BASPACK's lone `-o`). Empty for any other command line: an
// unknown letter, a letter twice, a bare `-`, no arguments.
std::optional<OptionLetters> ReadOptionLetters(std::span<const std::string_view> arguments,
                                               std::string_view known,
                                               std::span<const std::string_view> noFileNames = {});

}  // namespace c64
