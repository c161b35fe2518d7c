// The command lines both programs take, from one table of options a program:
// options, then the file name. An option argument is `-` and one or more
// option letters (`-c -s` is `-cs`), each letter at most once in a run, in
// any order; an option with a value (`-k ALG`) stands alone, its value in
// the next argument. The last argument is always the file name. The same
// table writes the options' lines of --help.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace c64 {

struct OptionRow {
  char letter;
  std::string_view value;  // the value's name in --help ("ALG"); empty for a letter alone
  // The value as the usage's fault line names it ("the magazine's name").
  std::string_view valueNoun;
  // What --help says of it; a line end starts a line of its own below it.
  std::string_view help;
  // The fault line for a value the option does not take; empty when it takes it.
  std::string (*checkValue)(std::string_view value) = nullptr;
};

struct OptionLetters {
  std::string letters;  // the letters given, in the order given
  std::vector<std::pair<char, std::string_view>> values;
  std::string_view fileName;
  bool Has(char letter) const { return letters.find(letter) != std::string::npos; }
  // The value given with `letter`; empty when it was not given.
  std::string_view ValueOf(char letter) const;
};

// A command line read, or the line that says what is wrong with it.
struct CommandLineRead {
  std::optional<OptionLetters> read;
  std::string fault;
};

// Reads `arguments` (without the program's own name) with the options of
// `table`. One argument alone is a file name, unless it is one of
// `noFileNames` (BASPACK's lone `-o`). A wrong command line gives the first
// fault, reading from the left, in words that name `command` ("baspack").
CommandLineRead ReadOptionLetters(std::span<const std::string_view> arguments,
                                  std::span<const OptionRow> table, std::string_view command,
                                  std::span<const std::string_view> noFileNames = {});

// The usage line of --help, every option shown: "[-o] [-k ALG] ".
std::string OptionsInBrackets(std::span<const OptionRow> table);
// The lines of --help on the options, the table's, then --help and --version.
std::vector<std::string> OptionHelpLines(std::span<const OptionRow> table);

}  // namespace c64
