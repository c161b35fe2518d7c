// The CHECK and NOTE lines after a packing run with -k: each code that
// differs and the faulty rows of NAME.ref, how the printed codes came out,
// and, when most of them differ, another version of the magazine's program
// that agrees with most. The console and the page both say them so.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes/line_codes.h"
#include "core/notes.h"

namespace c64 {

// A CHECK line, in parts as a NOTE line is, so that the console can show the
// table's name as it shows every name.
struct CheckLine {
  std::string before;      // "CHECK: " and the text before the name
  std::string name = {};   // the table's name; empty in a line that names none
  std::string after = {};  // the text after it
};

// The CHECK lines after packing: one for the rows of `table` (named
// `tableName`) that hold no line number and code, the first and how many
// more, once however many (a long file of other text is no reason for a
// screen of the same line); then one for each line whose printed code
// differs, in listing order. `table` is null where none was read. (How many
// were checked, or that none was, the NOTE lines say.)
std::vector<CheckLine> CodeCheckLines(const PackCodeCheck& check, const CodeTable* table,
                                      std::string_view tableName);

// The whole line, without its end.
std::string CheckLineText(const CheckLine& line);

// "N printed codes checked: all agree.", "K of N printed codes differ.", or,
// with no printed code at all, "no line of `NAME.txt` has a printed code:
// none was checked." (for the table form "... (and no `NAME.ref` is beside
// it) ..."): `listingName` the listing, `tableName` its table of codes.
Note CodesCheckedNote(const PackCodeCheck& check, std::string_view listingName,
                      std::string_view tableName);

// When more than half of the printed codes checked differ: the other version
// that agrees with the most of them, if that is more than half; none else.
std::optional<CodeAgreement> AnotherVersion(const PackCodeCheck& check);

// "with -k ahoy3, 157 of 160 printed codes agree: the listing was printed for
// that version." `option` names the choice of that version in the words of
// the one who shows the note; empty for the console's "-k NAME".
Note AnotherVersionNote(const CodeAgreement& agreement, std::string_view option = {});

}  // namespace c64
