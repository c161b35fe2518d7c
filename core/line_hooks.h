// What a conversion hands, line by line, to work done beside it (the
// magazines' line codes, line_codes.h), without the loops knowing of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace c64 {

// The keys an accepted line takes when it is typed into the machine's
// editor: its number, the blanks after it and the body, each name as the keys
// it stands for (one a byte), every other character one; and where each key
// stands in the text line. What needs the line as typed reads it again when
// first asked, so that a hook that looks at few lines closely costs the
// others nothing.
class TypedKeys {
 public:
  virtual ~TypedKeys() = default;
  virtual size_t Count() const = 0;
  // The line as typed and its body as stored, as AcceptedLine::typed and
  // ::stored are for a hook that wants them.
  virtual std::string_view Typed() const = 0;
  virtual std::string_view Stored() const = 0;
  // The key of the byte `offset` of Typed() (the one space after the number
  // there: the first key after the number).
  virtual size_t KeyOfTyped(size_t offset) const = 0;
  // Where Stored() begins in Typed().
  virtual size_t StoredStart() const = 0;
  // The key's column in the text line as the file holds it, from 1 (for any
  // key of a name, the name's first byte; for Count(), the body's end).
  virtual uint64_t ColumnOf(size_t key) const = 0;
  // The text the keys from `key` up to `end` are written as in the listing.
  virtual std::string_view TextOf(size_t key, size_t end) const = 0;
};

// An accepted line as the packer hands it on.
struct AcceptedLine {
  std::string_view program;  // its program bytes: link, number, body, 00
  // The number text and the body as typed in the machine's bytes, when the
  // hook wants it (WantsTyped).
  std::string_view typed;
  // The body as the machine stores the typed line, its spaces kept as -s
  // keeps them whether or not -s is given (without its 00), when the hook
  // wants it (WantsStored); else the body as packed, which differs from it
  // in spaces alone.
  std::string_view stored;
  // The text line, counted from 1, where it starts in the input and its
  // length without its line end.
  uint64_t textLine = 0;
  uint64_t inputOffset = 0;
  uint64_t inputLength = 0;
  // Its keys as typed.
  const TypedKeys* keys = nullptr;
};

class PackLineHook {
 public:
  virtual ~PackLineHook() = default;
  // A source line before it is read, `textLine` its number in the text
  // (counted from 1, every line counted): the part of it that is the
  // listing's (what the hook keeps for itself is no part of the program).
  virtual std::string_view Before(std::string_view sourceLine, uint64_t textLine) = 0;
  // Whether Accepted needs the line as typed.
  virtual bool WantsTyped() const = 0;
  // Whether Accepted needs the body with its spaces as the machine stores
  // them: without -s that takes a second reading of the line.
  virtual bool WantsStored() const { return true; }
  // An accepted line, and the line as NAME.out receives it, without its line
  // end, which the hook may add to.
  virtual void Accepted(const AcceptedLine& line, std::string& listingLine) = 0;
};

class ListLineHook {
 public:
  virtual ~ListLineHook() = default;
  virtual void StartLine(uint16_t number) = 0;
  virtual void Body(std::string_view bytes) = 0;  // the body, in pieces
  // The line as listed, without its line end, which the hook may add to.
  virtual void EndLine(std::string& listingLine) = 0;
};

}  // namespace c64
