// The NOTE lines after a packing run with -k: how the printed codes came
// out, and, when most of them differ, another version of the magazine's
// program that agrees with most. The console and the page both say them so.
#pragma once

#include <optional>
#include <string_view>

#include "core/codes/line_codes.h"
#include "core/notes.h"

namespace c64 {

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
