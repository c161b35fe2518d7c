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
  // With names, Ahoy!'s keys in brackets too, `[CLEAR]` (-c with -k ahoy1 to ahoy3).
  bool bracketNames = false;
};
struct ListOptions {
  bool withNames = false;   // bytes without a printable form written by name (option -c)
  bool upperCase = false;   // keywords and plain letters in capitals (-u)
  bool keepSpaces = false;  // keywords listed as the machine's LIST does, without spaces (-s)
  // With names, the listing is to be read with Ahoy!'s brackets: a `[` that
  // would read as a key is written by name.
  bool bracketNames = false;
};

}  // namespace c64
