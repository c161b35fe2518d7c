// What a run tells its user, as a table of runs that both builds make: the
// exit status (0 all done, 1 part of it, 2 nothing), the summary's NOTE lines
// that point to the option a listing was meant for, the refusals of inputs
// that are no listing or no image read, the containers, and -f. The Linux end-to-end test checks
// each row's status, console lines and files; the wine comparison makes the
// same runs with the Windows build and compares them with the Linux build's.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/d64/disk_image.h"
#include "tests/support/container_fixtures.h"
#include "tests/support/samples.h"

namespace testing_support {

// Rows of data for whole runs of the two programs, baspack and baslist. A row fills a folder from
// `files`, picks the program, gives it arguments and the keys that answer its questions, then
// states what must hold: the status, console lines that appear, texts that do not, and files
// afterwards. RunReportCases builds the rows from the shared sample program and the constants
// here. The expected notes quote file names and counts, so a row's input and its note must change
// together. An empty content in `after` means no such file, so a row cannot ask for a file of zero
// bytes.
struct RunReportCase {
  // Must differ from row to row and not be empty either, as googletest demands of the names of
  // parameterized tests.
  std::string name = {};  // letters, digits and _ alone: a test's name
  // True runs baslist, which turns a program into a listing; false runs baspack, which goes the
  // other way. The same tape.t64 is therefore listed by one and refused by the other.
  bool baslist = false;
  // One element for each argument, so an option and its value stay apart: "-k", "64er". Order
  // counts: {"prog.txt", "-o"} is refused because the option follows the file name.
  std::vector<std::string> arguments = {};  // after the program's own name
  // One key for each (y/n) question, in the order they are asked. With -o the .out file comes
  // before the .bas: "ny" keeps the old prog.out and replaces prog.bas.
  std::string keys = {};
  // Names with their exact bytes, line ends included. An output that already stands here, such as
  // prog.bas holding "old", is what brings up the question whether to replace it.
  std::vector<std::pair<std::string, std::string>> files = {};  // the folder before the run
  // Lines left out give 1 even when no line was accepted, because a program file is still written.
  // Declining one of two outputs gives 1, declining the sole output 2, and warnings alone leave it
  // 0. A row that omits the field, as AhoysBracketsWithItsCodesGetNoHint does, expects 0.
  int status = 0;
  // Adjacent literals without a comma join into one line; a comma starts the next. ERROR lines
  // begin with the bell character \a, which is part of the text to match.
  std::vector<std::string> shows = {};   // whole lines of the console's text
  // "NOTE" rules out every note at once. Where another note is expected the text must be narrower:
  // the -v row for caps.txt still shows the capitals hint, so it excludes "were left out" instead.
  std::vector<std::string> absent = {};  // texts the console does not show
  // Files afterwards; an empty content: the file is not there.
  std::vector<std::pair<std::string, std::string>> after = {};
};

// The shared sample program typed in capitals. With -u it packs to kSampleProgram; without it both
// lines are left out and the file holds only 01 08 00 00, the load address and the end marker.
inline const std::string kCapitalsListing = "10 PRINT \"HI\"\r\n20 GOTO 10\r\n";
inline const std::string kLeftOutNote =
    "NOTE: 2 lines of `caps.txt` were left out, the first is line 1 of the file: -v names each "
    "with its reason.";
// Expected with -v as well as without: -v replaces the note on lines left out, but not this hint.
inline const std::string kCapitalsNote =
    "NOTE: `caps.txt` is typed in capitals, as magazines printed listings: -u reads it.";
// The listing packs with status 0 even without -c, so this note is the only sign that its names
// were not read as control codes. Braces around other words, as in {a and b}, must not bring it
// up.
inline const std::string kNamesNote =
    "NOTE: `web.txt` writes control codes by name ({CLR}): -c reads them.";
// Its row already passes -c, which shows that -c alone does not read brackets. The row with -k
// ahoy1 excludes only "in brackets", since a listing without printed codes gets a different NOTE
// under that option.
inline const std::string kBracketsNote =
    "NOTE: `ahoy.txt` writes control codes in brackets, as Ahoy! printed them ([CLEAR]): -c -k "
    "ahoy2 reads them (ahoy1 for 4/84-5/84, ahoy3 from 5/87).";
// 10 print "a{CR}b": a byte a text editor splits the line at.
inline const std::string kReturnInAString(
    "\x01\x08\x0c\x08\x0a\x00\x99\x22\x41\x0d\x42\x22\x00\x00\x00", 15);

// Failures name the case, not its bytes.
inline void PrintTo(const RunReportCase& c, std::ostream* out) {
  *out << c.name;
}

// Builds the table anew at each call and returns it by value, so a caller owns its rows. C++ wants
// the named fields of a row in the order RunReportCase declares them, so moving a field there
// means reordering the rows here.
inline std::vector<RunReportCase> RunReportCases() {
  // A formatted disk with no program on it: baspack has to refuse it as a listing, so its contents
  // do not matter.
  const std::string image = c64::d64::FormatImage("GAMES", "00");
  // Written to the folder as disk.img, a name that does not tell the kind of image. The listing is
  // named after the program on the disk, so hello.txt appears and disk.txt does not.
  const std::string d71 = c64::d64::PutFile(c64::d64::FormatImage("GAMES", "00", c64::d64::kD71),
                                            "HELLO", kSampleProgram)
                              .image;
  // Expected bytes and codes can be worked out by hand. In jump.bas the line takes 8 bytes from
  // $0801, so its link is $0809. The 64er code of 20 goto 10 is 20 + 0 + 137 + 49 + 48 = 254.
  // Three coded lines beside a bare one bring up the hint for printed codes, two do not. Texts
  // with zero bytes need an explicit length, such as the 13 in AZeroByteIsNoListing, or they end
  // at the first zero. The .D81 image is titled PROG after the listing, not after games.D81.
  return {
      // The exit statuses.
      {.name = "AllDoneIs0",
       .arguments = {"prog.txt"},
       .files = {{"prog.txt", kSampleListing}},
       .status = 0,
       .absent = {"NOTE"},
       .after = {{"prog.bas", kSampleProgram}}},
      {.name = "LinesLeftOutAre1WithTheirNoteAndTheCapitalsHint",
       .arguments = {"caps.txt"},
       .files = {{"caps.txt", kCapitalsListing}},
       .status = 1,
       .shows = {kLeftOutNote, kCapitalsNote},
       .after = {{"caps.bas", Bytes({0x01, 0x08, 0x00, 0x00})}}},
      {.name = "CapitalsReadWithUAreNoFault",
       .arguments = {"-u", "caps.txt"},
       .files = {{"caps.txt", kCapitalsListing}},
       .status = 0,
       .absent = {"NOTE"},
       .after = {{"caps.bas", kSampleProgram}}},
      {.name = "WithVTheReasonsTakeTheNotesPlace",
       .arguments = {"-v", "caps.txt"},
       .files = {{"caps.txt", kCapitalsListing}},
       .status = 1,
       .shows = {kCapitalsNote},
       .absent = {"were left out"}},
      // Warnings: a NOTE line, no fault.
      {.name = "AWarningIsANoteAndNoFault",
       .arguments = {"jump.txt"},
       .files = {{"jump.txt", "10 goto 20\r\n"}},
       .status = 0,
       .shows = {"NOTE: 1 warning for `jump.txt`: -v lists them."},
       .after = {{"jump.bas", Bytes({0x01, 0x08, 0x09, 0x08, 0x0a, 0x00, 0x89, 0x32, 0x30, 0x00,
                                     0x00, 0x00})}}},
      {.name = "WarningsBesideLinesLeftOut",
       .arguments = {"caps.txt"},
       .files = {{"caps.txt", "10 goto 30\r\n20 abc=1:abd=2\r\n30 PRINT\r\n"}},
       .status = 1,
       .shows = {"NOTE: 1 line of `caps.txt` was left out, the first is line 3 of the file: -v "
                 "names each with its reason.",
                 "NOTE: 2 warnings for `caps.txt`: -v lists them."}},
      {.name = "WithVTheWarningsAreInTheReport",
       .arguments = {"-v", "jump.txt"},
       .files = {{"jump.txt", "10 goto 20\r\n"}},
       .status = 0,
       .absent = {"warning"}},
      {.name = "EveryOutputDeclinedIs2",
       .arguments = {"prog.txt"},
       .keys = "n",
       .files = {{"prog.txt", kSampleListing}, {"prog.bas", "old"}},
       .status = 2,
       .after = {{"prog.bas", "old"}}},
      {.name = "OneOutputDeclinedIs1",
       .arguments = {"-o", "prog.txt"},
       .keys = "ny",
       .files = {{"prog.txt", kSampleListing}, {"prog.out", "old"}, {"prog.bas", "old"}},
       .status = 1,
       .after = {{"prog.out", "old"}, {"prog.bas", kSampleProgram}}},
      {.name = "AMissingInputIs2",
       .arguments = {"gone.txt"},
       .status = 2,
       .shows = {"\aERROR: File `gone.txt` not in current directory!"}},
      {.name = "AWrongCommandLineIs2WithItsFault",
       .arguments = {"prog.txt", "-o"},
       .files = {{"prog.txt", kSampleListing}},
       .status = 2,
       .shows = {"Options go before the file name: `-o` follows `prog.txt`."},
       .after = {{"prog.bas", ""}}},
      {.name = "BaslistAllDoneIs0",
       .baslist = true,
       .arguments = {"prog.prg"},
       .files = {{"prog.prg", kSampleProgram}},
       .status = 0,
       .after = {{"prog.txt", kSampleListing}}},
      {.name = "BaslistDeclinedIs2",
       .baslist = true,
       .arguments = {"prog.prg"},
       .keys = "n",
       .files = {{"prog.prg", kSampleProgram}, {"prog.txt", "old"}},
       .status = 2,
       .after = {{"prog.txt", "old"}}},

      // Hints: a listing meant for another option.
      {.name = "NamesInBracesPointToC",
       .arguments = {"web.txt"},
       .files = {{"web.txt", "10 print \"{CLR}hi\"\r\n20 print \"{down}\"\r\n"}},
       .status = 0,
       .shows = {kNamesNote}},
      {.name = "NamesReadWithCGetNoHint",
       .arguments = {"-c", "web.txt"},
       .files = {{"web.txt", "10 print \"{CLR}hi\"\r\n"}},
       .status = 0,
       .absent = {"NOTE"},
       .after = {{"web.bas", Bytes({0x01, 0x08, 0x0c, 0x08, 0x0a, 0x00, 0x99, 0x22, 0x93, 0x48,
                                    0x49, 0x22, 0x00, 0x00, 0x00})}}},
      {.name = "BracesAroundNoNameAreNoHint",
       .arguments = {"set.txt"},
       .files = {{"set.txt", "10 print \"{a and b}\"\r\n"}},
       .status = 0,
       .absent = {"NOTE"}},
      {.name = "AhoysBracketsPointToTheirCodes",
       .arguments = {"-c", "ahoy.txt"},
       .files = {{"ahoy.txt", "10 print \"[CLEAR]hi\"\r\n"}},
       .status = 0,
       .shows = {kBracketsNote}},
      {.name = "AhoysBracketsWithItsCodesGetNoHint",
       .arguments = {"-k", "ahoy1", "ahoy.txt"},
       .files = {{"ahoy.txt", "10 print \"[CLEAR]hi\"\r\n"}},
       .absent = {"in brackets"}},
      {.name = "AngledCodesPointTo64er",
       .arguments = {"codes.txt"},
       .files = {{"codes.txt",
                  "10 print \"a\" <123>\r\n20 print \"b\" <045>\r\n30 end <200>\r\n40 rem\r\n"}},
       .status = 0,
       .shows = {"NOTE: the lines of `codes.txt` end in 64'er's printed codes (<123>): -k 64er "
                 "checks them (-k 64er3 from 10/86)."}},
      {.name = "RemarkCodesPointToCompute",
       .arguments = {"codes.txt"},
       .files = {{"codes.txt",
                  "10 print \"a\" :rem 123\r\n20 print \"b\" :rem 45\r\n30 end :rem 7\r\n"}},
       .status = 0,
       .shows = {"NOTE: the lines of `codes.txt` end in COMPUTE!'s printed codes (:rem 123): -k "
                 "compute checks them."}},
      {.name = "TwoCodesAreNoListingsCodes",
       .arguments = {"codes.txt"},
       .files = {{"codes.txt", "10 print \"a\" <123>\r\n20 print \"b\" <045>\r\n30 end\r\n"}},
       .status = 0,
       .absent = {"NOTE"}},
      {.name = "ByteAnEditorSplitsPointsToC",
       .baslist = true,
       .arguments = {"cr.prg"},
       .files = {{"cr.prg", kReturnInAString}},
       .status = 0,
       .shows = {"NOTE: 1 line of `cr.txt` holds bytes that a text editor splits or cuts (0x0D): "
                 "-c writes them by name."}},
      {.name = "ByteAnEditorSplitsWrittenByNameWithC",
       .baslist = true,
       .arguments = {"-c", "cr.prg"},
       .files = {{"cr.prg", kReturnInAString}},
       .status = 0,
       .absent = {"NOTE"},
       .after = {{"cr.txt", "10 print \"a{return}b\"\r\n"}}},

      // With -k: how the printed codes came out; typographic characters.
      {.name = "CodesThatAgreeAreCounted",
       .arguments = {"-o", "-k", "64er", "prog.txt"},
       .files = {{"prog.txt", "10 print \"hi\" <120>\r\n20 goto 10 <254>\r\n"}},
       .status = 0,
       .shows = {"NOTE: 2 printed codes checked: all agree."}},
      {.name = "ACodeThatDiffersIs1",
       .arguments = {"-k", "64er", "prog.txt"},
       .files = {{"prog.txt", "10 print \"hi\" <120>\r\n20 goto 10 <100>\r\n"}},
       .status = 1,
       .shows = {"CHECK: line 20: typed 254, printed 100.", "NOTE: 1 of 2 printed codes differ."}},
      {.name = "NoPrintedCodeAndNoTable",
       .arguments = {"-k", "ahoy1", "prog.txt"},
       .files = {{"prog.txt", kSampleListing}},
       .status = 0,
       .shows = {"NOTE: no line of `prog.txt` has a printed code (and no `prog.ref` is beside "
                 "it): none was checked."}},
      {.name = "TypographicQuotesReadAsAscii",
       .arguments = {"typo.txt"},
       .files = {{"typo.txt", "10 print \xe2\x80\x9chi\xe2\x80\x9d\r\n20 goto 10\r\n"}},
       .status = 0,
       .shows = {"NOTE: 2 typographic characters of `typo.txt` were read as ASCII "
                 "(\xe2\x80\x9c as \")."},
       .after = {{"typo.bas", kSampleProgram}}},

      // Inputs that are no listing, images that are no .d64.
      {.name = "AProgramFileIsNoListing",
       .arguments = {"prog.prg"},
       .files = {{"prog.prg", kSampleProgram}},
       .status = 2,
       .shows = {"\aERROR: File `prog.prg` is a program file, not a listing: baslist lists it!"},
       .after = {{"prog.bas", ""}}},
      {.name = "AZeroByteIsNoListing",
       .arguments = {"data.txt"},
       .files = {{"data.txt", std::string("10 print\r\n\0\0\x01", 13)}},
       .status = 2,
       .shows = {"\aERROR: File `data.txt` is a program file, not a listing: baslist lists it!"},
       .after = {{"data.bas", ""}}},
      {.name = "ADiskImageIsNoListing",
       .arguments = {"games.d64"},
       .files = {{"games.d64", image}},
       .status = 2,
       .shows = {"\aERROR: File `games.d64` is a disk image, not a listing: baslist lists its "
                 "programs!"},
       .after = {{"games.bas", ""}}},
      {.name = "AnImageNameOfAnotherKind",
       .arguments = {"-d", "games.G64", "prog.txt"},
       .files = {{"prog.txt", kSampleListing}},
       .status = 2,
       .shows = {"\aERROR: `games.G64` is no .d64, .d71 or .d81 name: -d writes those images!"},
       .after = {{"prog.bas", ""}, {"games.G64", ""}}},
      {.name = "BaspackMakesAD81",
       .arguments = {"-d", "games.D81", "prog.txt"},
       .files = {{"prog.txt", kSampleListing}},
       .status = 0,
       .after = {{"prog.bas", kSampleProgram},
                 {"games.D81",
                  c64::d64::PutFile(c64::d64::FormatImage("PROG", "00", c64::d64::kD81), "PROG",
                                    kSampleProgram)
                      .image}}},
      {.name = "BaslistListsAD71",
       .baslist = true,
       .arguments = {"disk.img"},
       .files = {{"disk.img", d71}},
       .status = 0,
       .after = {{"hello.txt", kSampleListing}, {"disk.txt", ""}}},
      {.name = "BaslistListsAT64",
       .baslist = true,
       .arguments = {"tape.t64"},
       .files = {{"tape.t64",
                  TapeArchive({{"HELLO", kSampleProgram}, {"CODE", Bytes({0, 0xC0})}})}},
       .status = 0,
       .shows = {"NOTE: \"code\" is stored for $C000: not listed."},
       .after = {{"hello.txt", kSampleListing}, {"tape.txt", ""}}},
      {.name = "BaslistListsAP00ByTheNameInside",
       .baslist = true,
       .arguments = {"prog.p00"},
       .files = {{"prog.p00", P00File("MY PROG", kSampleProgram)}},
       .status = 0,
       .after = {{"my_prog.txt", kSampleListing}, {"prog.txt", ""}}},
      {.name = "BaspackRefusesATapeAsTheListing",
       .arguments = {"tape.t64"},
       .files = {{"tape.t64", TapeArchive({{"HELLO", kSampleProgram}})}},
       .status = 2,
       .shows = {"\aERROR: File `tape.t64` is a program file, not a listing: baslist lists it!"},
       .after = {{"tape.bas", ""}}},
      {.name = "BaslistNamesAG64BySignature",
       .baslist = true,
       .arguments = {"disk.g64"},
       .files = {{"disk.g64", "GCR-1541" + std::string(100, '\x00')}},
       .status = 2,
       .shows =
           {"\aERROR: File `disk.g64` is a G64 disk image: only .d64, .d71 and .d81 images are "
            "read!"}},

      // -f: every output replaced without its question, the guards kept.
      {.name = "ForceReplacesEveryOutput",
       .arguments = {"-f", "-o", "prog.txt"},
       .files = {{"prog.txt", kSampleListing}, {"prog.out", "old"}, {"prog.bas", "old"}},
       .status = 0,
       .absent = {"(y/n)?"},
       .after = {{"prog.out", kSampleConverted}, {"prog.bas", kSampleProgram}}},
      {.name = "ForceKeepsTheGuards",
       .arguments = {"-f", "prog.bas"},
       .files = {{"prog.bas", kSampleListing}},
       .status = 2,
       .shows = {"\aERROR: File `prog.bas` is the input file itself!"},
       .after = {{"prog.bas", kSampleListing}}},
      {.name = "BaslistForceReplacesTheListing",
       .baslist = true,
       .arguments = {"-f", "prog.prg"},
       .files = {{"prog.prg", kSampleProgram}, {"prog.txt", "old"}},
       .status = 0,
       .absent = {"(y/n)?"},
       .after = {{"prog.txt", kSampleListing}}},
  };
}

}  // namespace testing_support
