// The codes magazines printed beside every line of a listing, so that a
// reader who typed it in could tell at once which line was mistyped. Each is
// one pure function over one line: the line as the machine stores it (number
// and tokenized body), or, for COMPUTE!'s, as it is typed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace c64 {

enum class Checksum : uint8_t { Sum64er, Rotated64er, Ahoy1, Ahoy2, Ahoy3, Compute };

// How a magazine printed its codes.
enum class CodeForm : uint8_t {
  Angled,     // ` <nnn>` at the end of the line, three digits
  Remark,     // ` :rem nnn` at the end of the line
  TableOfRef  // two letters, in a table after the listing (NAME.ref here)
};

// The checksums whose listings were printed with brackets (`[CLEAR]`,
// core/bracket_names.h): Ahoy!'s.
constexpr bool ListingsUseBrackets(Checksum checksum) {
  return checksum == Checksum::Ahoy1 || checksum == Checksum::Ahoy2 || checksum == Checksum::Ahoy3;
}

struct ChecksumInfo {
  Checksum checksum;
  std::string_view name;  // as the option -k names it
  CodeForm form;
};

inline constexpr std::array<ChecksumInfo, 6> kChecksums{{
    {Checksum::Sum64er, "64er", CodeForm::Angled},
    {Checksum::Rotated64er, "64er3", CodeForm::Angled},
    {Checksum::Ahoy1, "ahoy1", CodeForm::TableOfRef},
    {Checksum::Ahoy2, "ahoy2", CodeForm::TableOfRef},
    {Checksum::Ahoy3, "ahoy3", CodeForm::TableOfRef},
    {Checksum::Compute, "compute", CodeForm::Remark},
}};

// Whether a listing is read (and written) with Ahoy!'s brackets: with names,
// for the checksum of a magazine that printed them (`checksum` may be null).
inline bool ReadsBrackets(bool withNames, const ChecksumInfo* checksum) {
  return withNames && checksum != nullptr && ListingsUseBrackets(checksum->checksum);
}

// What a wrong name after -k is told: "Unknown magazine `X`: -k takes 64er, ...".
std::string UnknownMagazineFault(std::string_view name);
// The same for a name of no checksum; empty for a checksum's name.
std::string MagazineFault(std::string_view name);

// Whether a code can count a space: Ahoy!'s second and third programs count
// those in their quote mode. The others skip every space (COMPUTE!'s, which
// reads the typed line, too), so the body as packed gives their codes.
constexpr bool CountsSpaces(Checksum checksum) {
  return checksum == Checksum::Ahoy2 || checksum == Checksum::Ahoy3;
}

// Each magazine printed its codes in a form of its own: the other versions
// of a magazine's program are the other entries of its form (64er and
// 64er3; ahoy1, ahoy2 and ahoy3; none for compute), in kChecksums' order.
std::vector<ChecksumInfo> OtherVersions(Checksum checksum);

// The entry named `name` exactly; nullptr for any other text.
const ChecksumInfo* FindChecksum(std::string_view name);
const ChecksumInfo& InfoOf(Checksum checksum);

// A line as the machine stores it: its number and its body, without the 00
// that ends it.
struct StoredLine {
  uint16_t number = 0;
  std::string_view body;
};

// Ahoy!'s second program toggles its quote mode at every double quote and
// never resets it at a line's start: it runs on from line to line.
struct QuoteMode {
  bool on = false;
  bool operator==(const QuoteMode&) const = default;
};
struct Ahoy2Code {
  uint8_t code = 0;
  QuoteMode after;
};

uint8_t Sum64erCode(StoredLine line);
uint8_t Rotated64erCode(StoredLine line);
uint8_t Ahoy1Code(std::string_view body);
Ahoy2Code Ahoy2CodeOf(std::string_view body, QuoteMode before);
uint8_t Ahoy3Code(StoredLine line);
// `typed`: the digits of the number and the body as typed, as the machine's
// bytes (keywords as their letters).
uint8_t ComputeCode(std::string_view typed);

// What one line hands to LineCode: the stored line for all but COMPUTE!'s,
// the typed bytes for it.
struct LineForCode {
  StoredLine stored;
  std::string_view typed;
};
struct LineCodeResult {
  uint8_t code = 0;
  QuoteMode after;  // only Ahoy2 changes it
};
LineCodeResult LineCode(Checksum checksum, const LineForCode& line, QuoteMode before);

// The code as the magazine printed it, without its frame: "063" (64'er),
// "34" (COMPUTE!), "AP" (Ahoy!).
std::string CodeText(CodeForm form, uint8_t code);
// Appends the code in the magazine's form at a line's end: " <063>",
// " :rem 34", or " AP".
void AppendPrintedCode(CodeForm form, uint8_t code, std::string& line);

// A listing line with the code printed at its end (Angled and Remark forms)
// taken off: the line before it, and the code. Spaces after the code are
// allowed; at least one space stands before it. A line without one comes
// back whole, without a code.
struct PrintedCode {
  std::string_view line;
  std::optional<uint8_t> code;
};
PrintedCode TakeOffPrintedCode(CodeForm form, std::string_view line);

// Ahoy!'s two letters, `A` + the high four bits and `A` + the low four;
// either case is read. Empty for any other text.
std::optional<uint8_t> ReadLetterCode(std::string_view text);

// The table of Ahoy!'s codes, one `LINE CODE` a row (`10 AP`), read as text
// lines are (CR LF, CR or LF end a row; a Ctrl-Z, as DOS editors wrote at a
// file's end, ends the table); rows empty or of spaces alone are skipped.
// The rows that are neither give no code and are counted.
//
// A table is small: rows for every line number take less than 640 KB. A
// text with a 00 byte (a program, a UTF-16 file, /dev/zero), or one longer
// than kLongestCodeTable, is no table and gives no codes.
inline constexpr uint64_t kLongestCodeTable = uint64_t{1} << 20;

enum class CodeTableText : uint8_t {
  Table,
  TooLong,
  NoText,
};

struct CodeTable {
  CodeTableText text = CodeTableText::Table;
  uint64_t faultyRows = 0;
  uint64_t firstFaultyRow = 0;  // counted from 1; 0 when none is
  // The code given for line `number`, the last row for it winning.
  std::optional<uint8_t> CodeFor(uint16_t number) const;
  void Set(uint16_t number, uint8_t code);

 private:
  static constexpr int16_t kNoCode = -1;
  std::vector<int16_t> codes_;  // by line number, once a row was read
};
CodeTable ReadCodeTable(std::string_view text);
// Whether more of a table's text can change what ReadCodeTable makes of
// `text`, its start: not once the text holds its end or is too long.
bool CodeTableWantsMore(std::string_view text);
// One row of the table, ended by CR LF.
void AppendCodeTableRow(uint16_t number, uint8_t code, std::string& table);

}  // namespace c64
