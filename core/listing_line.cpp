#include "core/listing_line.h"

#include <algorithm>
#include <array>

#include "core/control_names.h"
#include "core/keyword_table.h"
#include "core/numbers.h"
#include "core/program_format.h"
#include "core/tokenizer.h"

namespace c64 {

namespace {

constexpr bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char SwapCase(char c) {
  return IsAsciiLetter(c) ? static_cast<char>(c ^ 0x20) : c;
}

// Moves the reading past one byte, as the machine's tokenizer reads the line
// that the byte was typed in; true when the byte stands in code (outside
// strings, remarks and DATA items).
bool StepOver(uint8_t byte, BodyState& state) {
  const bool inCode = !state.inQuote && !state.inRemark && !state.inData;
  if (byte == kQuoteByte && !state.inRemark) {
    state.inQuote = !state.inQuote;
  } else if (byte == kColonByte && !state.inQuote) {
    state.inData = false;
  }
  if (inCode && byte == kRemarkCode) state.inRemark = true;
  if (inCode && byte == kDataCode) state.inData = true;
  return inCode;
}

// Each byte's text without names: the letter mapping, and in a listing in
// capitals every letter's case swapped.
const std::array<char, 256> kLetters = [] {
  std::array<char, 256> letters{};
  for (size_t byte = 0; byte < letters.size(); ++byte) {
    letters[byte] = static_cast<char>(MapLetterToText(static_cast<uint8_t>(byte)));
  }
  return letters;
}();
const std::array<char, 256> kSwappedLetters = [] {
  std::array<char, 256> letters{};
  for (size_t byte = 0; byte < letters.size(); ++byte) letters[byte] = SwapCase(kLetters[byte]);
  return letters;
}();

// Each byte's text with names where it is one character, 0 where it is a
// name in braces: most bytes of a listing are letters, digits and signs.
const std::array<char, 256> kSingleCharacters = [] {
  std::array<char, 256> characters{};
  for (size_t byte = 0; byte < characters.size(); ++byte) {
    const std::string_view named = NamedByteText(static_cast<uint8_t>(byte));
    characters[byte] = named.size() == 1 ? named[0] : '\0';
  }
  return characters;
}();

// The most text one byte is written as: a name in braces, a keyword's
// listing text, a name written whatever the byte is.
constexpr size_t LongestKeywordText() {
  size_t longest = 0;
  for (const Keyword& keyword : kKeywordTable) {
    longest = std::max({longest, keyword.keyword.size(), keyword.listingText.size()});
  }
  return longest;
}
constexpr size_t kWidestByteText =
    std::max({kLongestByteText, LongestKeywordText(), std::string_view("{space}").size()});
// Remarks and DATA items are listed as the program holds them: rem and data
// are written with no space after them, so every byte that follows comes
// back as it was, and the listing packs back to the same line.
static_assert(!KeywordListingText(kRemarkCode).ends_with(' ') &&
              !KeywordListingText(kDataCode).ends_with(' '));

// Bytes written by name one at a time before a line is written all by name:
// each costs a reading of the line.
constexpr size_t kMostForcedOneByOne = 32;

// A byte written by name whatever it is: its name where it has one, `{space}`
// for a space, else `{$xx}`. Read back, a name is one unit, taken as written.
void AppendForcedName(uint8_t byte, std::string& out) {
  const std::string_view named = NamedByteText(byte);
  if (named.size() > 1) {
    out += named;
  } else if (byte == kSpaceByte) {
    out += "{space}";
  } else {
    constexpr char kHex[] = "0123456789abcdef";
    out += "{$";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    out += '}';
  }
}

// A keyword's text in a listing: the keyword alone with -s, else its
// listing text.
std::string_view KeywordText(uint8_t code, const ListOptions& options) {
  const Keyword& keyword = kKeywordTable[code - kFirstKeywordCode];
  return options.keepSpaces ? keyword.keyword : keyword.listingText;
}

// Both ways of writing go a piece of this many bytes at a time, through
// pointers into buffers of their own: a listing is mostly bytes of one
// character each, and appending them one by one would cost more than reading
// them.
constexpr size_t kPiece = 256;

// Without names, remarks and DATA items are written as strings are, as the
// program holds them: a shifted letter there (a keyword's code too, from $C1
// up) is a letter, and packs back as it was. Only a quote, a colon and a
// keyword's code move the reading from place to place.
void AppendWithoutNames(std::string_view body, std::string& text, BodyState& state,
                        const ListOptions& options) {
  const std::array<char, 256>& letters = options.upperCase ? kSwappedLetters : kLetters;
  std::array<char, kPiece * LongestKeywordText()> written;
  for (size_t pieceStart = 0; pieceStart < body.size(); pieceStart += kPiece) {
    const size_t pieceEnd = std::min(body.size(), pieceStart + kPiece);
    char* out = written.data();
    for (size_t i = pieceStart; i < pieceEnd; ++i) {
      const auto byte = static_cast<uint8_t>(body[i]);
      const bool placeByte = IsKeywordCode(byte) || byte == kQuoteByte || byte == kColonByte;
      if (placeByte && StepOver(byte, state) && IsKeywordCode(byte)) {
        for (const char k : KeywordText(byte, options)) {
          *out++ = options.upperCase ? SwapCase(k) : k;
        }
      } else {
        *out++ = letters[byte];
      }
    }
    text.append(written.data(), static_cast<size_t>(out - written.data()));
  }
}

}  // namespace

void AppendBodyText(std::string_view body, std::string& text, BodyState& state,
                    const ListOptions& options, const std::vector<uint8_t>* forced,
                    std::vector<size_t>* starts, std::string* expected) {
  if (!options.withNames) {
    AppendWithoutNames(body, text, state, options);
    return;
  }
  // With names each byte is written as one character, a keyword, a name, or
  // by name whatever it is where `forced` says so; beside the text goes what
  // the tokenizer must leave of it (`expected`): each name as one
  // kNamePlace, letters as typed, keyword codes as codes. (Kept in this
  // function: a function of its own makes a larger module for the page.)
  std::array<char, kPiece * kWidestByteText> written;
  std::array<char, kPiece> readBack;
  for (size_t pieceStart = 0; pieceStart < body.size(); pieceStart += kPiece) {
    const size_t pieceEnd = std::min(body.size(), pieceStart + kPiece);
    char* out = written.data();
    char* back = readBack.data();
    const auto put = [&](std::string_view piece, bool swapCase) {
      for (const char c : piece) *out++ = swapCase ? SwapCase(c) : c;
    };
    for (size_t i = pieceStart; i < pieceEnd; ++i) {
      const auto byte = static_cast<uint8_t>(body[i]);
      if (starts != nullptr) {
        starts->push_back(text.size() + static_cast<size_t>(out - written.data()));
      }
      const bool inCode = StepOver(byte, state);
      // Without -s a space in code does not come back: the tokenizer does
      // not keep it.
      const bool comesBack = !(inCode && byte == kSpaceByte && !options.keepSpaces);
      if (forced != nullptr && (*forced)[i] != 0) {
        std::string name;
        AppendForcedName(byte, name);
        put(name, false);
        if (comesBack) *back++ = kNamePlace;
      } else if (inCode && IsKeywordCode(byte)) {
        put(KeywordText(byte, options), options.upperCase);
        *back++ = static_cast<char>(byte);
      } else if (const char single = kSingleCharacters[byte]; single != '\0') {
        *out++ = options.upperCase ? SwapCase(single) : single;
        if (comesBack) *back++ = single == kPiSign ? kNamePlace : single;
      } else {
        put(NamedByteText(byte), false);
        *back++ = kNamePlace;
      }
    }
    text.append(written.data(), static_cast<size_t>(out - written.data()));
    if (expected != nullptr) {
      expected->append(readBack.data(), static_cast<size_t>(back - readBack.data()));
    }
  }
}

ListingLineWriter::ListingLineWriter(const ListOptions& options)
    : options_(options),
      reader_(PackOptions{.withNames = true,
                          .upperCase = options.upperCase,
                          .keepSpaces = options.keepSpaces,
                          .bracketNames = options.bracketNames}) {}

void ListingLineWriter::Append(uint16_t number, std::string_view body, std::string& text) {
  const size_t lineStart = text.size();
  text += NumberToText(number);
  text += ' ';
  BodyState state;
  // A body longer than BASPACK packs comes back in no case: it is written as
  // it stands, and never read back (which could take as long as its length
  // squared).
  if (!options_.withNames || body.size() > kLongestBody) {
    AppendBodyText(body, text, state, options_);
    return;
  }
  // Written with names, a line is read back before it is kept: where it
  // would not give its bytes again, the first byte that differs is written by
  // name and the line read again, until it does. At worst every byte is
  // written by name, and that always reads back.
  const size_t bodyStart = text.size();
  expected_.clear();
  AppendBodyText(body, text, state, options_, nullptr, nullptr, &expected_);
  const std::string_view written = std::string_view(text).substr(lineStart);
  if (reader_.TokenizeLine(written, packed_).fault == LineFault::None && packed_ == expected_) {
    return;  // most lines read back as written
  }
  size_t differing = FirstDiffering(body, written, nullptr);
  if (differing == kReadsBack) return;
  forced_.assign(body.size(), 0);
  for (size_t round = 0, allForced = 0; differing != kReadsBack && allForced == 0; ++round) {
    if (differing < body.size() && forced_[differing] == 0 && round < kMostForcedOneByOne) {
      forced_[differing] = 1;
    } else {
      // No one byte to blame, or so many that the line is no text a program
      // was typed as: every byte by name but the spaces in code, which do not
      // come back without -s.
      allForced = 1;
      BodyState places;
      for (size_t i = 0; i < body.size(); ++i) {
        const auto byte = static_cast<uint8_t>(body[i]);
        const bool inCode = StepOver(byte, places);
        if (!(inCode && byte == kSpaceByte && !options_.keepSpaces)) forced_[i] = 1;
      }
    }
    text.resize(bodyStart);
    starts_.clear();
    state = {};
    AppendBodyText(body, text, state, options_, &forced_, &starts_);
    differing = FirstDiffering(body, std::string_view(text).substr(lineStart), &forced_);
  }
}

size_t ListingLineWriter::FirstDiffering(std::string_view body, std::string_view written,
                                         const std::vector<uint8_t>* forced) {
  const FaultPlace fault = reader_.Convert(written, packed_);
  if (fault.fault != LineFault::None) {
    // The byte whose text holds the fault's column; the texts' places are
    // taken only when a line needs it.
    if (forced == nullptr) {
      starts_.clear();
      BodyState state;
      std::string scratch(written.substr(0, written.find(' ') + 1));
      AppendBodyText(body, scratch, state, options_, nullptr, &starts_);
    }
    if (fault.column == 0 || starts_.empty()) return body.size();
    size_t index = 0;
    while (index + 1 < starts_.size() && starts_[index + 1] < fault.column) ++index;
    return index;
  }
  // What must come back: every byte, but without -s the spaces in code go.
  const std::string_view packed = std::string_view(packed_).substr(packed_.find(' ') + 1);
  size_t at = 0;
  BodyState state;
  for (size_t i = 0; i < body.size(); ++i) {
    const auto byte = static_cast<uint8_t>(body[i]);
    const bool inCode = StepOver(byte, state);
    if (inCode && byte == kSpaceByte && !options_.keepSpaces) continue;
    if (at == packed.size() || static_cast<uint8_t>(packed[at]) != byte) return i;
    ++at;
  }
  return at == packed.size() ? kReadsBack : body.size();
}

}  // namespace c64
