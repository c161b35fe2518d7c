// The line codes beside the two conversion loops: printed codes taken off
// and compared, NAME.out with the computed codes, and a listing written with
// its codes that packs back with every code found right.
#include "core/codes/line_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/convert.h"

namespace {

using c64::CodeMismatch;

class Gather final : public c64::ConversionSink {
 public:
  void WriteProgram(std::string_view bytes) override { program += bytes; }
  void WriteListing(std::string_view bytes) override { listing += bytes; }
  void Report(const c64::Event& event) override {
    if (event.kind == c64::Event::Kind::InvalidLine) ++invalidLines;
  }
  std::string program;
  std::string listing;
  int invalidLines = 0;
};

struct Checked {
  Gather out;
  std::vector<CodeMismatch> mismatches;
  uint64_t compared = 0;
  std::vector<c64::CodeAgreement> agreements;
};

Checked PackChecked(std::string_view name, std::string_view listing, c64::PackOptions options,
                    const c64::CodeTable* table = nullptr) {
  Checked checked;
  c64::PackCodeCheck check(*c64::FindChecksum(name), table);
  options.withListing = true;
  c64::Packer packer(listing.size(), options);
  packer.SetLineHook(&check);
  packer.Feed(listing, checked.out);
  packer.Finish(checked.out);
  checked.mismatches = check.Mismatches();
  checked.compared = check.Compared();
  checked.agreements = check.Agreements();
  return checked;
}

TEST(LineCodes, PrintedCodesAreTakenOffAndCompared) {
  const struct {
    std::string name;
    bool withNames;
    std::string listing;
    std::string plain;  // the same program without the codes
    std::vector<CodeMismatch> mismatches;
    std::string out;  // NAME.out: the accepted lines as converted, with their codes
  } cases[] = {
      // 20 end: 14 + 80 = 148; a line without a code is packed and not compared
      {"64er",
       false,
       "1 rem <144>\r\n10 print \"a b\" <107>\r\n20 end\r\n",
       "1 rem\r\n10 print \"a b\"\r\n20 end\r\n",
       {{10, 106, 107}},
       "1 \x8F <144>\r\n10 \x99\"A B\" <106>\r\n20 \x80 <148>\r\n"},
      {"64er3", false, "1 rem <063>\r\n", "1 rem\r\n", {}, "1 \x8F <063>\r\n"},
      // the typed line, names as their bytes: 31 30 + PRINT (397) + 22 93 22 = 709;
      // the abbreviation is summed as typed: 32 30 3F 22 41 22 = 294, not the 116 of
      // `print"a"`
      {"compute",
       true,
       "10 print \"{clr}\" :rem 197\r\n20 ?\"a\" :rem 115\r\n",
       "10 print \"{clr}\"\r\n20 ?\"a\"\r\n",
       {{20, 38, 115}},
       "10 \x99\"\x93\" :rem 197\r\n20 \x99\"A\" :rem 38\r\n"},
      // an invalid line (no number) is reported as always and never compared
      {"64er", false, "x <001>\r\n1 rem <144>\r\n", "x\r\n1 rem\r\n", {}, "1 \x8F <144>\r\n"},
  };
  for (const auto& c : cases) {
    const Checked checked = PackChecked(c.name, c.listing, {.withNames = c.withNames});
    EXPECT_EQ(checked.out.program, c64::Pack(c.plain, {.withNames = c.withNames}).program)
        << c.listing;
    EXPECT_EQ(checked.mismatches, c.mismatches) << c.listing;
    EXPECT_EQ(checked.out.listing, c.out);
  }
}

TEST(LineCodes, AhoyCodesComeFromTheTableAndQuoteModeRunsOnForAhoy2) {
  // 10 leaves ahoy2's quote mode on. Line 20 is stored 99 20 22 20 22 00 with
  // its spaces: in quote mode 99 (p 1) gives 9B and the space (p 2) B9; the
  // quote closes it, DF (p 3); the next space is skipped; the quote opens it
  // again, 06 (p 4); the 00 (p 5) gives 03, AD: the code printed for it, with
  // or without -s. Typed without the space after print, as line 20 is in
  // `other`, the line is 99 22 20 22 00 and gives D8, NI.
  const std::string listing = "10 print \"a\r\n20 print \" \"\r\n30 end\r\n";
  const std::string other = "10 print \"a\r\n20 print\" \"\r\n30 end\r\n";
  const c64::CodeTable table = c64::ReadCodeTable("10 PJ\r\n20 AD\r\n");
  for (const bool keepSpaces : {false, true}) {
    const Checked ahoy2 = PackChecked("ahoy2", listing, {.keepSpaces = keepSpaces}, &table);
    EXPECT_EQ(ahoy2.mismatches, std::vector<CodeMismatch>{}) << keepSpaces;
    EXPECT_EQ(ahoy2.compared, 2u);
    const Checked typo = PackChecked("ahoy2", other, {.keepSpaces = keepSpaces}, &table);
    EXPECT_EQ(typo.mismatches, (std::vector<CodeMismatch>{{20, 0xD8, 0x03}})) << keepSpaces;
  }
  EXPECT_EQ(c64::CodeMismatchMessage({20, 0xD8, 0x03}, c64::CodeForm::TableOfRef),
            "CHECK: line 20: typed NI, printed AD.");
  EXPECT_EQ(PackChecked("ahoy2", listing, {}, &table).out.listing.substr(0, 11),
            "10 \x99\"A PJ\r\n");
  // ahoy3 starts every line outside quotes: 20 print " " is AI
  const c64::CodeTable table3 = c64::ReadCodeTable("20 AI\r\n");
  EXPECT_TRUE(PackChecked("ahoy3", listing, {}, &table3).mismatches.empty());
  EXPECT_EQ(c64::CodeMismatchMessage({7, 63, 144}, c64::CodeForm::Angled),
            "CHECK: line 7: typed 063, printed 144.");
}

// A random listing of keywords, names, numbers and strings, some left open
// so that ahoy2's quote mode runs into the next line. A remark stands last
// in a line and DATA items end at a colon: the lister does not yet write
// the bytes of remarks and DATA by name, so that a graphic there, after its
// quotes, would list as a keyword.
std::string RandomListing(std::mt19937& random) {
  // clang-format off
  static const char* const kPieces[] = {
      "print", "?", "goto", "for i=1 to 9", "next", ":", "a$", "b", "=", "+", "(", ")", ",", ";",
      "1", "250", "~", "{pi}", "poke", "x%", "sys", "data 1, \"a b\",c:", "\"", "\"hello you\"",
      "\"{clr}{3 down} \"", "\" {CBM-A} ", "chr$(",
  };
  // clang-format on
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> count(1, 12);
  std::string listing;
  for (int number = 0; number < 400; number += 1 + count(random)) {
    listing += std::to_string(number) + " ";
    for (int n = count(random); n > 0; --n) listing += kPieces[piece(random)];
    if (count(random) < 4) listing += "rem x \" y";
    listing += "\r\n";
  }
  return listing;
}

TEST(LineCodes, AListingWrittenWithItsCodesPacksBackWithEveryCodeRight) {
  std::mt19937 random(27);
  for (int round = 0; round < 20; ++round) {
    const std::string program = c64::Pack(RandomListing(random), {.withNames = true}).program;
    for (const c64::ChecksumInfo& info : c64::kChecksums) {
      c64::ListCodeWriter writer(info, {.withNames = true});
      c64::Lister lister(program.size(), {.withNames = true});
      lister.SetLineHook(&writer);
      Gather listed;
      lister.Feed(program, listed);
      ASSERT_EQ(lister.Finish(listed), c64::ListEnd::Complete);
      const c64::CodeTable table = c64::ReadCodeTable(writer.Table());
      const Checked packed = PackChecked(info.name, listed.listing, {.withNames = true}, &table);
      const uint64_t lines =
          static_cast<uint64_t>(std::count(listed.listing.begin(), listed.listing.end(), '\n'));
      EXPECT_EQ(packed.mismatches, std::vector<CodeMismatch>{}) << info.name;
      EXPECT_EQ(packed.compared, lines) << info.name;
      EXPECT_EQ(packed.out.invalidLines, 0);
    }
  }
}

}  // namespace
