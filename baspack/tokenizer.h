// The line tokenizer: keywords and abbreviations outside strings, remarks and
// DATA items become their one-byte codes, and spaces outside them go.
#pragma once

#include <string>

namespace baspack {

// Tokenizes a line body in place. Strings (from a double quote to the next),
// everything after the letters rem, and DATA items (after the letters data up
// to and including the next colon) pass unchanged. The body never grows.
void TokenizeBody(std::string& body);

// The keyword pass over one piece of a body: every keyword, then its
// abbreviation, in ascending order of code, and finally every space deleted.
void ReplaceKeywords(std::string& piece);

}  // namespace baspack
