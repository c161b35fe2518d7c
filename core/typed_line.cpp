#include "core/typed_line.h"

#include <algorithm>
#include <cstring>

#include "core/bracket_names.h"
#include "core/keyword_table.h"
#include "core/numbers.h"
#include "core/program_format.h"
#include "core/tokenizer.h"
#include "core/utf8.h"

namespace c64 {

namespace {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t LeadingBlanks(std::string_view text) {
  size_t blanks = 0;
  while (blanks < text.size() && IsBlank(text[blanks])) ++blanks;
  return blanks;
}

}  // namespace

ListingStart CheckListingStart(std::string_view firstBytes) {
  if (firstBytes.empty()) return ListingStart::NeedMore;
  const auto first = static_cast<uint8_t>(firstBytes[0]);
  if (first != 0xFF && first != 0xFE) return ListingStart::Text;
  if (firstBytes.size() < 2) return ListingStart::NeedMore;
  const auto second = static_cast<uint8_t>(firstBytes[1]);
  return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)
             ? ListingStart::Utf16
             : ListingStart::Text;
}

bool IsProgramFileStart(std::string_view head) {
  return CheckProgramStart(head) == ProgramStart::Program ||
         head.substr(0, kListingHeadSize).find('\0') != std::string_view::npos;
}

bool IsCommentLine(std::string_view sourceLine) {
  const size_t blanks = LeadingBlanks(sourceLine);
  return blanks < sourceLine.size() && sourceLine[blanks] == ';';
}

bool IsBlankLine(std::string_view sourceLine) {
  return LeadingBlanks(sourceLine) == sourceLine.size();
}

namespace {

// Where the line number ends and the body begins. As a rule, the text
// before the first space is the number and the body follows that space; when
// that text is no number but the line starts with digits, those digits are
// the number, as the machine's editor reads `10print`, and the body starts
// after the blanks that follow them.
struct NumberSplit {
  std::string_view number;  // as typed, without the space
  std::string_view body;
};

NumberSplit SplitNumber(std::string_view text) {
  const size_t space = text.find(' ');
  const std::string_view beforeSpace = text.substr(0, space);
  if (TextToNumber(beforeSpace).errorPosition == 0 || !IsDigit(text[0])) {
    return {beforeSpace,
            space == std::string_view::npos ? text.substr(text.size()) : text.substr(space + 1)};
  }
  size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  const std::string_view rest = text.substr(digits);
  return {text.substr(0, digits), rest.substr(LeadingBlanks(rest))};
}

void SwapLetterCase(std::string_view text, std::string& swapped) {
  swapped.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    swapped[i] = letter ? static_cast<char>(c ^ 0x20) : c;
  }
}

// The characters beyond ASCII that the machine has, as the byte it shows for
// each: the pound sign, the arrows up and left, and pi.
struct CommodoreCharacter {
  uint32_t codePoint;
  uint8_t byte;
};
constexpr CommodoreCharacter kCommodoreCharacters[] = {
    {0x00A3, 0x5C},  // £
    {0x2191, 0x5E},  // ↑
    {0x2190, 0x5F},  // ←
    {0x03C0, 0xFF},  // π
};

}  // namespace

FaultPlace SourceLineConverter::Convert(std::string_view sourceLine, std::string& line,
                                        std::string* typed, std::string* stored) {
  std::string_view number;
  const FaultPlace fault =
      Tokenize(sourceLine, line, number, typed, options_.keepSpaces ? nullptr : stored);
  if (fault.fault != LineFault::None) return fault;
  if (stored != nullptr && !options_.keepSpaces) {
    MapLettersToProgram(*stored);
    line = *stored;
    DropSpacesInCode(line);
    if (!names_.empty()) ExpandNames(*stored);
  } else {
    MapLettersToProgram(line);
  }
  if (!names_.empty()) ExpandNames(line);
  if (stored != nullptr && options_.keepSpaces) *stored = line;  // the body as the program holds it
  line.insert(0, 1, ' ');
  line.insert(0, number);
  if (typed != nullptr) {
    MapLettersToProgram(*typed);
    if (!names_.empty()) ExpandNames(*typed);
    typed->insert(0, 1, ' ');
    typed->insert(0, number);
  }
  return {};
}

FaultPlace SourceLineConverter::TokenizeLine(std::string_view sourceLine, std::string& tokenized) {
  std::string_view number;
  return Tokenize(sourceLine, tokenized, number, nullptr, nullptr);
}

FaultPlace SourceLineConverter::Tokenize(std::string_view sourceLine, std::string& line,
                                         std::string_view& number, std::string* typed,
                                         std::string* stored) {
  if (options_.upperCase) {
    SwapLetterCase(sourceLine, swapped_);
    sourceLine = swapped_;
  }
  const size_t blanks = LeadingBlanks(sourceLine);
  if (blanks == sourceLine.size()) return {LineFault::NoNumber, 0, 0};  // blanks alone
  const NumberSplit split = SplitNumber(sourceLine.substr(blanks));
  std::string_view typedBody = split.body;
  // Between the number and the body the machine's editor skips every blank.
  if (options_.keepSpaces) typedBody.remove_prefix(LeadingBlanks(typedBody));
  const size_t lastKept = typedBody.find_last_not_of(' ');
  const std::string_view body =
      typedBody.substr(0, lastKept == std::string_view::npos ? 0 : lastKept + 1);
  const size_t bodyColumn = static_cast<size_t>(body.data() - sourceLine.data()) + 1;
  // A 00 would end the line early; in a body read with names it also stands
  // for a name, so it is refused before the reading.
  if (const size_t zero = body.find(static_cast<char>(kLineTerminator));
      zero != std::string_view::npos) {
    return {LineFault::ZeroByte, bodyColumn + zero, 1};
  }
  names_.clear();
  repeats_ = false;
  if (options_.withNames) {
    FaultPlace fault = PlaceNames(body, line);
    if (fault.fault != LineFault::None) {
      fault.column += bodyColumn;
      return fault;
    }
  } else {
    line.assign(body);
  }
  if (typed != nullptr) *typed = line;
  TokenizedBody tokenized;
  if (stored != nullptr) {
    // Read with the spaces kept, those before the body aside: the body as
    // the machine stores it. The reading is the same but for the spaces, so
    // a clean line packs into that body without the spaces in its code
    // (the letter mapping moves no place: quotes, colons and codes stay).
    stored->assign(std::string_view(line).substr(LeadingBlanks(line)));
    // (Convert makes the line of it, once its letters are mapped.)
    tokenized = TokenizeBody(*stored, Spaces::Kept);
  }
  if (stored == nullptr || tokenized.code != BodyCode::Clean) {
    tokenized = TokenizeBody(line, options_.keepSpaces ? Spaces::Kept : Spaces::Dropped);
  }
  if (tokenized.code == BodyCode::StrayByte) {
    const size_t place = tokenized.firstStray;
    size_t offset = TypedOffsetOf(place);
    size_t width = std::max<size_t>(1, Utf8SequenceAt(body.substr(offset)).length);
    // A character that a repeat typed (`[3"A"]`): the fault is the repeat's.
    for (const PlacedName& name : names_) {
      if (name.typed && name.width > 0 && name.place <= place && place < name.place + name.count) {
        offset = name.offset;
        width = name.width;
      }
    }
    const auto stray = static_cast<uint8_t>(line[place]);
    const bool capital = stray >= 'A' && stray <= 'Z' && !options_.upperCase;
    return {capital ? LineFault::UpperCaseLetter : LineFault::StrayByte, bodyColumn + offset,
            width};
  }
  number = split.number;
  parts_ = {blanks, split.number.size(), bodyColumn - 1, LeadingBlanks(body)};
  bodySize_ = body.size();
  return {};
}

size_t SourceLineConverter::TypedBodySize() const {
  size_t size = bodySize_;
  for (const PlacedName& name : names_) size = size + name.count - name.width;
  return size;
}

size_t SourceLineConverter::SourceOffsetOfTyped(size_t offset) const {
  // Between names the typed body and the line go byte for byte; a name read
  // as its bytes (not typed) stands as one byte where it was placed, as
  // `count` in the typed body. A name's units follow its first, which alone
  // has the name's text.
  size_t typedAt = 0;
  size_t sourceAt = 0;
  size_t extra = 0;  // typed bytes past the placed ones, from the names before
  for (size_t i = 0; i < names_.size();) {
    const PlacedName& first = names_[i];
    const size_t start = first.place + extra;
    size_t length = 0;
    do {
      length += names_[i].count;
      if (!names_[i].typed) extra += size_t{names_[i].count} - 1;
      ++i;
    } while (i < names_.size() && names_[i].width == 0);
    if (offset < start) break;
    if (offset < start + length) return parts_.bodyAt + first.offset;
    typedAt = start + length;
    sourceAt = first.offset + first.width;
  }
  return parts_.bodyAt + std::min(sourceAt + (offset - typedAt), bodySize_);
}

FaultPlace SourceLineConverter::PlaceCharacter(std::string_view body, size_t at,
                                               std::string& placed) {
  const Utf8Sequence sequence = Utf8SequenceAt(body.substr(at));
  for (const CommodoreCharacter& character : kCommodoreCharacters) {
    if (sequence.length > 0 && sequence.codePoint == character.codePoint) {
      names_.push_back({character.byte, 1, true, placed.size(), at, sequence.length});
      placed += static_cast<char>(character.byte);
      return {};
    }
  }
  return {LineFault::NoCommodoreCharacter, at, std::max<size_t>(1, sequence.length)};
}

FaultPlace SourceLineConverter::PlaceNames(std::string_view body, std::string& placed) {
  placed.clear();
  const char* const text = body.data();
  const size_t size = body.size();
  // The next `{`, `~`, byte beyond ASCII and, with brackets, `[`, each found
  // by a search of its own.
  const auto next = [&](char c, size_t from) {
    const void* found = from < size ? std::memchr(text + from, c, size - from) : nullptr;
    return found == nullptr ? size : static_cast<size_t>(static_cast<const char*>(found) - text);
  };
  size_t nextOpen = next(kNameOpen, 0);
  size_t nextPi = next(kPiSign, 0);
  size_t nextHigh = NextHighByte(body, 0);
  const bool brackets = options_.bracketNames;
  size_t nextBracket = brackets ? next(kBracketOpen, 0) : size;
  size_t at = 0;
  while (true) {
    const size_t start = std::min({nextOpen, nextPi, nextHigh, nextBracket});
    placed.append(text + at, start - at);
    if (start == size) break;
    if (start == nextHigh) {
      if (FaultPlace fault = PlaceCharacter(body, start, placed); fault.fault != LineFault::None) {
        return fault;
      }
      at = start + names_.back().width;
    } else if (start == nextPi) {
      names_.push_back({kPiCode, 1, false, placed.size(), start, 1});
      placed += kNamePlace;
      at = start + 1;
    } else if (start == nextBracket) {
      units_.clear();
      const size_t width = ReadBracketName(body.substr(start), units_);
      if (width == 0) {  // no key: the bracket is a character of the listing
        placed += kBracketOpen;
        at = start + 1;
      } else {
        at = start + width;
        PlaceUnits(start, width, placed);
      }
    } else {
      const size_t close = next(kNameClose, start + 1);
      if (close == size) return {LineFault::UnclosedName, start, size - start};
      at = close + 1;
      units_.clear();
      if (!ReadControlName(body.substr(start + 1, close - start - 1), units_)) {
        return {LineFault::UnknownName, start, at - start};
      }
      if (FaultPlace fault = PlaceUnits(start, at - start, placed);
          fault.fault != LineFault::None) {
        return fault;
      }
    }
    if (nextOpen < at) nextOpen = next(kNameOpen, at);
    if (nextBracket < at) nextBracket = next(kBracketOpen, at);  // only with brackets
    if (nextPi < at) nextPi = next(kPiSign, at);
    if (nextHigh < at) nextHigh = NextHighByte(body, at);
  }
  return {};
}

FaultPlace SourceLineConverter::PlaceUnits(size_t start, size_t width, std::string& placed) {
  for (const NameUnit& unit : units_) {
    if (unit.code == kLineTerminator && !unit.typed) return {LineFault::ZeroByte, start, width};
  }
  for (const NameUnit& unit : units_) {
    names_.push_back({unit.code, unit.count, unit.typed, placed.size(), start, width});
    width = 0;  // the first unit stands for the name's text
    if (unit.typed) {
      placed.append(unit.count, static_cast<char>(unit.code));
    } else {
      repeats_ = repeats_ || unit.count > 1;
      placed += kNamePlace;
    }
  }
  return {};
}

size_t SourceLineConverter::TypedOffsetOf(size_t place) const {
  size_t offset = place;
  for (const PlacedName& name : names_) {
    if (name.place >= place) break;
    offset += name.width;
    offset -= name.typed ? name.count : 1;
  }
  return offset;
}

void SourceLineConverter::ExpandNames(std::string& body) {
  // Each name read as bytes left one 00 in the body, and nothing else there
  // is 00; names read as typed characters are in the body already.
  char* const text = body.data();
  const size_t size = body.size();
  if (!repeats_) {  // one byte a name: in place
    size_t at = 0;
    for (const PlacedName& name : names_) {
      if (name.typed) continue;
      at = static_cast<size_t>(static_cast<char*>(std::memchr(text + at, kNamePlace, size - at)) -
                               text);
      text[at++] = static_cast<char>(name.code);
    }
    return;
  }
  expanded_.clear();
  size_t at = 0;
  for (const PlacedName& name : names_) {
    if (name.typed) continue;
    const size_t place = static_cast<size_t>(
        static_cast<char*>(std::memchr(text + at, kNamePlace, size - at)) - text);
    expanded_.append(text + at, place - at);
    expanded_.append(name.count, static_cast<char>(name.code));
    at = place + 1;
  }
  expanded_.append(text + at, size - at);
  body.swap(expanded_);
}

}  // namespace c64
