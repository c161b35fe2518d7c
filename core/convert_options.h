// The options of a conversion, as both programs and the page pass them.
#pragma once

namespace c64 {

// How a listing is read and written.
struct PackOptions {
  bool withListing = false;  // every accepted line to the listing (NAME.out) too
  bool withNames = false;    // control codes by name, `;` comment lines (option -c)
  bool upperCase = false;    // the listing is in capitals: letters' case swapped first (-u)
  bool keepSpaces = false;   // spaces kept where the machine keeps them (-s)
  bool withReasons = false;  // every invalid line's Event carries its reason
};
struct ListOptions {
  bool withNames = false;   // bytes without a printable form written by name (option -c)
  bool upperCase = false;   // keywords and plain letters in capitals (-u)
  bool keepSpaces = false;  // keywords listed as the machine's LIST does, without spaces (-s)
};

}  // namespace c64
