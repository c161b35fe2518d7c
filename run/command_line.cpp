/*
 * Turns a program's arguments into option letters, their values and a file name, and writes the
 * option parts of --help from the same OptionRow table. ReadOptionLetters goes from left to right
 * and returns at the first fault, so its result holds either a complete read or a fault line. The
 * values and the file name it gives are views of the caller's text, which must outlive them.
 */
#include "run/command_line.h"

#include <algorithm>

namespace c64 {

namespace {

constexpr size_t kHelpColumn = 11;  // where the help texts start, after two spaces

const OptionRow* FindOption(std::span<const OptionRow> table, char letter) {
  const auto found = std::find_if(table.begin(), table.end(), [letter](const OptionRow& option) {
    return option.letter == letter;
  });
  return found == table.end() ? nullptr : &*found;
}

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  ((quoted += '`') += text) += '`';
  return quoted;
}

std::string OptionName(char letter) {
  return std::string{'-', letter};
}

}  // namespace

// ReadOptionLetters refuses an empty value, so in what it returns an empty view means that no
// value came with the letter.
std::string_view OptionLetters::ValueOf(char letter) const {
  for (const auto& [given, value] : values) {
    if (given == letter) return value;
  }
  return {};
}

CommandLineRead ReadOptionLetters(std::span<const std::string_view> arguments,
                                  std::span<const OptionRow> table, std::string_view command,
                                  std::span<const std::string_view> noFileNames) {
  const auto fault = [](std::string text) {
    return CommandLineRead{std::nullopt, std::move(text)};
  };
  const std::string noFileName = "No file name: the last argument names the file.";
  if (arguments.empty()) return fault(noFileName);
  if (arguments.size() == 1 &&
      std::find(noFileNames.begin(), noFileNames.end(), arguments[0]) != noFileNames.end()) {
    return fault(noFileName);
  }
  OptionLetters read;
  // The loop stops before the last argument, so a file name may itself start with `-`. The
  // subtraction cannot wrap, as an empty list has returned above.
  const size_t last = arguments.size() - 1;
  for (size_t at = 0; at < last; ++at) {
    const std::string_view argument = arguments[at];
    // Must come before the letters are read: a lone `-` would pass as an option without letters.
    if (argument.starts_with("--") || argument == "-") {
      return fault("Unknown option " + Quoted(argument) + ": " + std::string(command) +
                   " --help lists the options.");
    }
    if (!argument.starts_with('-')) {
      return fault("Options go before the file name: " + Quoted(arguments[at + 1]) + " follows " +
                   Quoted(argument) + ".");
    }
    for (const char letter : argument.substr(1)) {
      const OptionRow* option = FindOption(table, letter);
      if (option == nullptr) {
        return fault("Unknown option " + Quoted(OptionName(letter)) + ": " + std::string(command) +
                     " --help lists the options.");
      }
      if (read.Has(letter))
        return fault("Option " + Quoted(OptionName(letter)) + " is given twice.");
      read.letters += letter;
      if (option->value.empty()) continue;
      const std::string noun(option->valueNoun);
      // A letter with a value must be its whole argument: `-ck ALG` accepts c, then faults at k.
      if (argument.size() > 2) {
        return fault(OptionName(letter) + " stands alone, with " + noun + " after it.");
      }
      // Its value stands before the file name, the last argument.
      if (at + 1 >= last || arguments[at + 1].empty()) {
        return fault(OptionName(letter) + " needs " + noun + " after it.");
      }
      // Steps over the value, so that the loop does not take it for an option. With `-k ALG FILE`,
      // last is 2: k is read at 0, its value at 1, and the loop ends at 2.
      const std::string_view value = arguments[++at];
      if (option->checkValue != nullptr) {
        if (std::string wrong = option->checkValue(value); !wrong.empty()) return fault(wrong);
      }
      read.values.emplace_back(letter, value);
    }
  }
  read.fileName = arguments[last];
  return {read, {}};
}

std::string OptionsInBrackets(std::span<const OptionRow> table) {
  std::string text;
  for (const OptionRow& option : table) {
    ((text += "[-") += option.letter);
    if (!option.value.empty()) (text += ' ') += option.value;
    text += "] ";
  }
  return text;
}

std::vector<std::string> OptionHelpLines(std::span<const OptionRow> table) {
  std::vector<std::string> lines;
  const auto add = [&lines](std::string name, std::string_view help) {
    // The `<=` gives an option with empty help its one line. For "ab\ncd" the pieces start at 0
    // and 3, and the next start, 6, is past the size of 5.
    for (size_t start = 0; start <= help.size();) {
      const size_t end = std::min(help.find('\n', start), help.size());
      // Pads the name, or the blank left by clear() for a further line, but would also cut a name
      // longer than the column.
      name.resize(kHelpColumn, ' ');
      lines.push_back("  " + name + std::string(help.substr(start, end - start)));
      name.clear();
      start = end + 1;
    }
  };
  for (const OptionRow& option : table) {
    std::string name = OptionName(option.letter);
    if (!option.value.empty()) (name += ' ') += option.value;
    add(name, option.help);
  }
  add("--help", "show this text");
  add("--version", "show the version");
  return lines;
}

}  // namespace c64
