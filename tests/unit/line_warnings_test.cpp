/*
 * Runs small listings through a Packer with LineWarnings as its line hook and compares the
 * warnings, as text, with the expected ones. WarningsOf does the whole run: it feeds the listing,
 * finishes the packer, then asks the hook for its warnings, since a jump or a name can only be
 * judged once the other lines are known. Three kinds are covered: lines too long to type, jumps to
 * absent lines, and names the machine takes for one variable. The closing test mixes all three in
 * one line to fix their order.
 */
#include "core/line_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codes/line_codes.h"
#include "core/packer.h"

namespace c64 {
namespace {

// Drops the program, the listing and the events, so a line the packer rejects shows in these tests
// only by its effect on the warnings.
class Discard final : public ConversionSink {
 public:
  void WriteProgram(std::string_view) override {}
  void WriteListing(std::string_view) override {}
  void Report(const Event&) override {}
};

// Each warning as `LINE:COLUMN: TEXT`.
std::vector<std::string> WarningsOf(std::string_view listing, PackOptions options = {},
                                    PackLineHook* inner = nullptr) {
  Packer packer(listing.size(), options);
  // The same options go to the packer and to the warnings, because both depend on them: withNames
  // makes `{clr}` one key instead of five characters, and upperCase decides whether `PRINT` is
  // accepted at all.
  LineWarnings warnings(options, inner);
  packer.SetLineHook(&warnings);
  Discard sink;
  packer.Feed(listing, sink);
  packer.Finish(sink);
  std::vector<std::string> shown;
  // Asked for after the packer has finished: `10 goto 20` is right or wrong depending on a line
  // that comes later.
  for (const LineWarning& warning : warnings.Finish()) {
    shown.push_back(std::to_string(warning.textLine) + ":" + std::to_string(warning.column) + ": " +
                    warning.text);
  }
  return shown;
}

// One row of a test table; an empty `expected` means that the listing must give no warning, and
// `{}` for the options means the defaults.
struct Case {
  std::string name;
  std::string listing;
  PackOptions options;
  std::vector<std::string> expected;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(WarningsOf(c.listing, c.options), c.expected) << c.name;
  }
}

// Filler for the inside of a string, where it counts one character each and can be neither a
// keyword nor a variable, so it changes the length alone.
std::string Xs(size_t count) {
  return std::string(count, 'x');
}

constexpr PackOptions kNames{.withNames = true};

// The limit is 80 inclusive, and the column given is that of the 81st character in the file's
// line, counted in bytes. The two part when a character typed once takes several bytes: `{clr}`
// with names on is one key in five bytes, which moves the column from 81 to 85. The abbreviated
// length is added only if it is shorter and fits: 101 characters come down to 97 with `?` for
// `print`, so nothing is offered.
TEST(LineWarnings, TooLongToType) {
  const std::string tooLong = "81 characters as typed: the machine's editor takes 80";
  Check({
      // `10 print "` and `"` are 11 characters.
      {"exactly 80", "10 print \"" + Xs(69) + "\"\n", {}, {}},
      {"81, and print abbreviated brings it to 77",
       "10 print \"" + Xs(70) + "\"\n",
       {},
       {"1:81: " + tooLong + "; with keywords abbreviated, 77"}},
      {"81 with no keyword to abbreviate", "10 a$=\"" + Xs(73) + "\"\n", {}, {"1:81: " + tooLong}},
      {"abbreviated still over 80",
       "10 print \"" + Xs(90) + "\"\n",
       {},
       {"1:81: 101 characters as typed: the machine's editor takes 80"}},
      {"an abbreviation typed is counted as typed",
       "10 ?\"" + Xs(75) + "\"\n",
       {},
       {"1:81: " + tooLong}},
      {"the blanks before the number do not count; the column is the file's",
       "   10 print \"" + Xs(70) + "\"\n",
       {},
       {"1:84: " + tooLong + "; with keywords abbreviated, 77"}},
      {"the blanks after the number count",
       "10   print \"" + Xs(68) + "\"\n",
       {},
       {"1:81: " + tooLong + "; with keywords abbreviated, 77"}},
      {"trailing spaces do not count", "10 print \"" + Xs(69) + "\"     \n", {}, {}},
      {"without -c a name is its characters",
       "10 print \"{clr}" + Xs(65) + "\"\n",
       {},
       {"1:81: " + tooLong + "; with keywords abbreviated, 77"}},
      {"with -c a name is its keys",
       "10 print \"{clr}" + Xs(69) + "\"\n",
       kNames,
       {"1:85: " + tooLong + "; with keywords abbreviated, 77"}},
      {"the 81st key inside a name: the name's brace",
       "10 print \"" + Xs(69) + "{3 down}\"\n",
       kNames,
       {"1:80: 83 characters as typed: the machine's editor takes 80; "
        "with keywords abbreviated, 79"}},
      {"a curly quote is one character, three bytes of the file",
       "10 print \xE2\x80\x9C" + Xs(70) + "\xE2\x80\x9D\n",
       {},
       {"1:83: " + tooLong + "; with keywords abbreviated, 77"}},
      {"an ellipsis is three characters",
       "10 print \"\xE2\x80\xA6" + Xs(67) + "\"\n",
       {},
       {"1:81: " + tooLong + "; with keywords abbreviated, 77"}},
      {"a line left out is not warned of", "10 PRINT \"" + Xs(70) + "\"\n", {}, {}},
  });
}

TEST(LineWarnings, TheCodeTakenOffByMinusKDoesNotCount) {
  const ChecksumInfo& checksum = *FindChecksum("64er");
  // Handed on as the inner hook, so the code comes off the line before its length is judged; with
  // ` <123>` left on, the line would count 86 characters and be warned of.
  PackCodeCheck check(checksum, nullptr);
  // 80 characters, then the printed code.
  EXPECT_EQ(WarningsOf("10 print \"" + Xs(69) + "\" <123>\n", {}, &check),
            std::vector<std::string>{});
}

// The column points at the target number, not at the keyword: in `10 goto 100` the number starts
// at 9. The text repeats the keyword as written but the number cleaned, so `01 00` is shown as
// 100. A comma list is followed only within an `on` statement; elsewhere the first number alone is
// a target, which is why `goto 10,180` passes. A rejected line does not count as present, even
// though its number is in the listing.
TEST(LineWarnings, JumpsToLinesThatAreNotThere) {
  Check({
      {"goto", "10 goto 100\n", {}, {"1:9: goto 100: the program has no line 100"}},
      {"go to, with its blanks",
       "10 go  to 100\n",
       {},
       {"1:11: go  to 100: the program has no line 100"}},
      {"go to with spaces kept",
       "10 go to 100\n",
       {.keepSpaces = true},
       {"1:10: go to 100: the program has no line 100"}},
      {"gosub", "10 gosub 100\n", {}, {"1:10: gosub 100: the program has no line 100"}},
      {"then", "10 if a then 100\n", {}, {"1:14: then 100: the program has no line 100"}},
      {"then goto: the goto's",
       "10 if a then goto 100\n",
       {},
       {"1:19: goto 100: the program has no line 100"}},
      {"run", "10 run 100\n", {}, {"1:8: run 100: the program has no line 100"}},
      {"run alone, goto a variable", "10 run:goto x\n", {}, {}},
      {"on goto: an empty item skipped",
       "10 on x goto 10,,30\n",
       {},
       {"1:18: goto 30: the program has no line 30"}},
      {"on gosub: each missing one",
       "10 on x gosub 100,200\n",
       {},
       {"1:15: gosub 100: the program has no line 100",
        "1:19: gosub 200: the program has no line 200"}},
      {"a list only after on", "10 goto 10,180\n", {}, {}},
      {"on ends with its statement", "10 on x goto 10:goto 10,20\n", {}, {}},
      {"the abbreviation as written",
       "10 gO100\n",
       {},
       {"1:6: gO 100: the program has no line 100"}},
      {"leading zeros dropped, blanks between digits skipped",
       "10 goto 01 00\n",
       {},
       {"1:9: goto 100: the program has no line 100"}},
      {"64000 and more",
       "10 goto 64000:goto 123456\n",
       {},
       {"1:9: goto 64000: the program has no line 64000",
        "1:20: goto 123456: the program has no line 123456"}},
      {"back and forward to lines that are there", "10 goto 20\n20 goto 10:gosub 20\n", {}, {}},
      {"back to a line that is not there",
       "10 print\n30 goto 20\n",
       {},
       {"2:9: goto 20: the program has no line 20"}},
      {"to a line left out as invalid",
       "10 goto 20\n20 PRINT\n30 end\n",
       {},
       {"1:9: goto 20: the program has no line 20"}},
      {"in a string, a remark, DATA items",
       "10 print \"goto 100\":data goto 200:rem goto 300\n",
       {},
       {}},
      {"-u writes the keyword as the listing does",
       "10 GOTO 100\n",
       {.upperCase = true},
       {"1:9: GOTO 100: the program has no line 100"}},
      {"the column in the file's line",
       "  10 print \xE2\x80\x9Cx\xE2\x80\x9D:goto 100\n",
       {},
       {"1:25: goto 100: the program has no line 100"}},
  });
}

// Names clash when their first two characters and their type sign agree and they are of the same
// sort: plain variables, arrays and functions are kept apart. The warning stands at the first use
// of the later spelling and names the line where the earlier one was first used. A third spelling
// is set against each earlier one, so `abe` gives two warnings after `abc` and `abd`. Names are
// read after keywords are split off, which leaves `sc` of `score`.
TEST(LineWarnings, TwoNamesThatAreOneVariable) {
  Check({
      {"two spellings of one kind",
       "10 abc=1:abd=2\n",
       {},
       {"1:10: `abd` is the same variable as `abc` (line 10): the machine reads only `ab`"}},
      {"the line is the earlier spelling's first",
       "10 abc=1\n20 x=abc\n30 abd=2\n",
       {},
       {"3:4: `abd` is the same variable as `abc` (line 10): the machine reads only `ab`"}},
      {"the same spelling twice", "10 abc=1\n20 abc=abc+1\n", {}, {}},
      {"a string and a number of the same two letters", "10 ab$=\"\":abc=1\n", {}, {}},
      {"strings with the same two letters",
       "10 ab$=\"\":abc$=\"\"\n",
       {},
       {"1:11: `abc$` is the same variable as `ab$` (line 10): the machine reads only `ab$`"}},
      {"an array and a scalar", "10 ab(1)=1:abc=2\n", {}, {}},
      {"two arrays",
       "10 ab(1)=1:abc (2)=2\n",
       {},
       {"1:12: `abc` is the same variable as `ab` (line 10): the machine reads only `ab`"}},
      {"fn names are functions",
       "10 def fn ab(x)=x:ab=1:y=fn abc(1)\n",
       {},
       {"1:29: `abc` is the same variable as `ab` (line 10): the machine reads only `ab`"}},
      {"the machine's own variables", "10 st=1:status=2:ti=3:time=4:ti$=\"\":time$=\"\"\n", {}, {}},
      {"st$ and ti% are ordinary",
       "10 st$=\"\":stx$=\"\":ti%=1:tix%=2\n",
       {},
       {"1:11: `stx$` is the same variable as `st$` (line 10): the machine reads only `st$`",
        "1:25: `tix%` is the same variable as `ti%` (line 10): the machine reads only `ti%`"}},
      {"against each earlier spelling, in the order of first use",
       "10 abc=1:abd=2:abe=3\n",
       {},
       {"1:10: `abd` is the same variable as `abc` (line 10): the machine reads only `ab`",
        "1:16: `abe` is the same variable as `abc` (line 10): the machine reads only `ab`",
        "1:16: `abe` is the same variable as `abd` (line 10): the machine reads only `ab`"}},
      {"the tokenizer's splits count: score is sc, or, e",
       "10 score=1:screen=2\n",
       {},
       {"1:12: `screen` is the same variable as `sc` (line 10): the machine reads only `sc`"}},
      {"a name and a one-letter name", "10 a=1:a1=2:ab=3\n", {}, {}},
      {"numbers are no names", "10 x=1e5:y=2e+3:e5=1:print 1.5e2\n", {}, {}},
      {"in strings, remarks and DATA items", "10 abc=1:print \"abd\":data abe:rem abf\n", {}, {}},
      {"blanks inside a name are skipped",
       "10 a bc=1:abd=2\n",
       {.keepSpaces = true},
       {"1:11: `abd` is the same variable as `abc` (line 10): the machine reads only `ab`"}},
      {"-u writes names in capitals",
       "10 ABC=1:ABD=2\n",
       {.upperCase = true},
       {"1:10: `ABD` is the same variable as `ABC` (line 10): the machine reads only `AB`"}},
  });
}

TEST(LineWarnings, InListingOrderByColumnThenKind) {
  // 25 characters up to the opening quote, 60 of filler and the closing quote make 86.
  // Abbreviating `print` saves four and `goto` two, giving exactly 80, which still fits and is
  // therefore offered.
  const std::string line2 = "20 abd=1:goto 999:print \"" + Xs(60) + "\"\n";
  EXPECT_EQ(WarningsOf("10 abc=1:goto 30\n" + line2 + "30 end\n"),
            (std::vector<std::string>{
                "2:4: `abd` is the same variable as `abc` (line 10): the machine reads only `ab`",
                "2:15: goto 999: the program has no line 999",
                "2:81: 86 characters as typed: the machine's editor takes 80; "
                "with keywords abbreviated, 80",
            }));
}

}  // namespace
}  // namespace c64
