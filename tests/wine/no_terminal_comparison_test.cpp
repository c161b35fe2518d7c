// Runs without a terminal, made by the Linux build and by the Windows build
// under wine on the same files: both must leave the same files and give the
// same standard output, standard error and exit status. The table holds the
// no-terminal cases that need no POSIX symbolic links or permissions, and
// the Windows forms of the names (backslashes, drive letters) beside the
// Linux ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "core/d64/disk_image.h"
#include "tests/support/run_program.h"
#include "tests/support/run_report_cases.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"
#include "tests/wine/windows_programs.h"

namespace {

using testing_support::Bytes;
using testing_support::Finished;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::ReadFile;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;

// Builds a table of cases and plays each one twice, once with the Linux program and once with the
// Windows one, in two scratch folders laid out alike. A case carries its arguments, its keys and
// its starting files; the fixture starts wine, the test runs both programs, and then exit status,
// both streams and the two folder trees are compared. Small helpers fill the folders, put the
// folder's name into arguments and turn a mismatch into a short readable excerpt. Two further
// tests run the Windows program alone, on names that differ in letter case and on many runs at
// once.
enum class Program { Baspack, Baslist };

// A file of the case's folder; a path ending in '/' is a folder.
struct Entry {
  // Relative to the case's folder and written with forward slashes, as Lay works on the Linux side
  // for both runs. Parent folders need no entry of their own: Lay makes them.
  std::string path;
  // Left unread for a folder, so rows give "" there.
  std::string bytes;
};

// Rows fill this by position, so a new field belongs at the end with a default, or every row
// shifts. A row that needs hard links but no Windows form must still give {} for windowsArguments.
struct Case {
  std::string name;
  Program program;
  // Without the program itself, which the test puts in front. An empty list is a case too: the
  // usage text.
  std::vector<std::string> arguments;
  // The bytes both runs get as their answers. An empty string means that input ends before any
  // answer.
  std::string keys;
  std::vector<Entry> files;
  // The Windows command line where it differs; "{dir}" stands for the
  // case's folder on either side.
  std::vector<std::string> windowsArguments = {};
  // Hard links: an existing file and a second name for it.
  std::vector<std::pair<std::string, std::string>> hardLinks = {};
};

// Failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// SOURCE_DIR comes from the build, so fixtures are found whatever folder the test is started in.
std::string FromSource(const std::string& path) {
  return ReadFile(std::string(SOURCE_DIR) + "/" + path);
}

// Disk images: BasList lists every program on one, BASPACK puts one on a new
// image, over a file of its name, and meets a full disk.
std::vector<Case> DiskImageCases() {
  namespace d64 = c64::d64;
  // Hands back the new image, so that calls can be chained, each adding one file to the image
  // before it.
  const auto put = [](const std::string& image, std::string_view name, std::string_view bytes) {
    return d64::PutFile(image, name, bytes).image;
  };
  std::string games = put(d64::FormatImage("GAMES", "00"), "PROG", kSampleProgram);
  // Differs from PROG in the first byte alone, 0xD0 for 0x50, so the disk holds two programs whose
  // names are equal but for a shifted letter. The escape ends before R, which is no hex digit.
  games = put(games, "\xD0ROG", kSampleProgram);
  // The length is given because the first byte is zero: a plain literal would end there and be
  // empty. The first two bytes are the load address, low byte first, so 00 C0 is 0xC000, and one
  // byte of content follows.
  games = put(games, "LOADER", std::string("\x00\xC0\x60", 3));
  // A block of a 1541 disk carries 254 bytes of a file and an empty disk has 664 free blocks, so
  // 254 * 664 = 168656 bytes take up the last one and leave no room for another file.
  const std::string full =
      put(d64::FormatImage("FULL", "00"), "FILLER", std::string(254 * 664, 'x'));
  const std::vector<Entry> sample = {{"prog.txt", kSampleListing}};
  return {
      {"BaslistDiskImage",
       Program::Baslist,
       {"games.d64"},
       "n",
       {{"games.d64", games}, {"prog.txt", "mine"}}},
      {"BaslistDiskImageWithNames",
       Program::Baslist,
       {"-c", "games.d64"},
       "",
       {{"games.d64", games}}},
      {"BaspackNewDiskImage", Program::Baspack, {"-d", "new.d64", "prog.txt"}, "", sample},
      {"BaspackOverAFileOnTheImage",
       Program::Baspack,
       {"-d", "games.d64", "prog.txt"},
       "y",
       {{"games.d64", games}, {"prog.txt", kSampleListing}}},
      {"BaspackFullDiskImage",
       Program::Baspack,
       {"-d", "full.d64", "prog.txt"},
       "",
       {{"full.d64", full}, {"prog.txt", kSampleListing}}},
  };
}

// GoogleTest calls this while it registers the tests, before any of them runs, so the fixtures are
// read then. Each row becomes a test of its own, named after the row.
std::vector<Case> AllCases() {
  const std::string example = FromSource("examples/example.txt");
  const std::string keywords = FromSource("tests/fixtures/keywords.txt");
  const std::string keywordsProgram = FromSource("tests/fixtures/keywords.bas");
  const std::vector<Entry> sample = {{"prog.txt", kSampleListing}};
  // Both outputs of a run with -o are there already, so the run has two files to ask about. The
  // old contents are unlike anything a run writes, which shows whether a file was replaced.
  const std::vector<Entry> sampleWithOutputs = {
      {"prog.txt", kSampleListing}, {"prog.bas", "old program"}, {"prog.out", "old listing"}};
  // The three files hold the same listing, so each can be the input while its own name, or a hard
  // link to it, is also an output. The folder sub has to exist, as Linux walks sub/../prog.bas
  // step by step and fails on a missing folder.
  const std::vector<Entry> overInput = {{"sub/", ""},
                                        {"prog.bas", kSampleListing},
                                        {"prog.out", kSampleListing},
                                        {"hard.txt", kSampleListing}};
  // One line for each way to be refused, between lines that are fine: 5 comes after 10, 64000 is
  // above BASIC's highest number 63999, 20 and 30 have nothing but blanks, 40 is 6 + 250 = 256
  // characters long, and x has no number. The valid 50 at the end shows that reading goes on after
  // them.
  const std::string invalidLines = "10 a=1\r\n5 b=2\r\n64000 c=3\r\n20 \r\n30    \r\n" +
                                   ("40 rem" + std::string(250, 'x') + "\r\n") +
                                   "x 1\r\n50 print\r\n";
  // Lines ended by CR, by LF and by CR LF, then an empty line, and a last line with no end at all.
  const std::string mixedLineEnds = "10 a=1\r20 b=2\n30 c=3\r\n\n40 d=4";
  // 1100000 is above 1048576, one mebibyte. The short lines on either side show whether reading
  // finds its place again after the long one.
  const std::string longLine = "10 a=1\r\n20 rem" + std::string(1100000, 'x') + "\r\n30 b=2\r\n";
  std::string manyInvalid;
  // More refused lines than 16 bits can count: such a counter would wrap and give 70000 - 65536 =
  // 4464.
  for (int i = 0; i < 70000; ++i) manyInvalid += "x\r\n";
  // The listing's name is taken by an old file, so a run has one question to ask. The program's
  // name is in capitals, the listing's extension is not.
  const std::vector<Entry> program = {{"DEMO.PRG", kSampleProgram}, {"DEMO.txt", "old listing"}};
  std::string bigListing;
  // In memory such a line takes 2 bytes of link, 2 of line number, 1 for REM, 240 of text and a
  // closing zero, 246 in all. 160 of them make 39360 bytes, more than the 38911 that BASIC has
  // free, while each line stays short enough to be accepted.
  for (int line = 0; line < 160; ++line) {
    bigListing += std::to_string(line) + " rem" + std::string(240, 'x') + "\r\n";
  }

  std::vector<Case> cases = {
      {"BaspackOutputsThatAreOneFile",
       Program::Baspack,
       {"-o", "prog.txt"},
       "yy",
       {{"prog.txt", kSampleListing}, {"prog.bas", "old program"}},
       {},
       {{"prog.bas", "prog.out"}}},
      {"BaspackAnswersAsLines", Program::Baspack, {"-o", "prog.txt"}, "y\ny\n", sampleWithOutputs},
      {"BaspackAnswersAsCrLfLines",
       Program::Baspack,
       {"-o", "prog.txt"},
       "\r\ny\r\n\r\ny\r\ny\r\n",
       sampleWithOutputs},
      {"BaslistLineEndsAnswerNothing", Program::Baslist, {"DEMO.PRG"}, "\n\nn\ny\n", program},
      {"BaspackBidirectionalControlInName", Program::Baspack, {"a\xe2\x80\xaetxt.exe"}, "", {}},
      {"BaspackUsageWithoutArguments", Program::Baspack, {}, "", sample},
      {"BaspackUsageOptionAlone", Program::Baspack, {"-o"}, "", sample},
      {"BaspackUsageThreeArguments", Program::Baspack, {"a", "b", "c"}, "", sample},
      {"BaspackUsageUpperCaseOption", Program::Baspack, {"-O", "prog.txt"}, "", sample},
      {"BaspackUsageOptionLast", Program::Baspack, {"prog.txt", "-o"}, "", sample},
      {"BaspackUsageTwoOptions", Program::Baspack, {"-o", "-o", "x"}, "", sample},
      {"BaspackHelp", Program::Baspack, {"--help"}, "", {}},
      {"BaspackVersion", Program::Baspack, {"--version"}, "", {}},
      {"BaspackHelpAsFileName", Program::Baspack, {"./--help"}, "", {{"--help", kSampleListing}}},
      {"BaspackVersionAfterOption", Program::Baspack, {"-o", "--version"}, "", {}},
      {"BaspackMissingInput", Program::Baspack, {"missing.txt"}, "", {}},
      {"BaspackMissingFolder", Program::Baspack, {"games/demo.txt"}, "", {}},
      {"BaspackInputIsAFolder", Program::Baspack, {"folder.txt"}, "", {{"folder.txt/", ""}}},
      {"BaspackControlBytesInName", Program::Baspack, {"\x1b]0;x\x07\x1b[2J.txt"}, "", {}},
      {"BaspackWildcardIsAName", Program::Baspack, {"*.txt"}, "", sample},
      {"BaspackSpacesInName",
       Program::Baspack,
       {"my prog.txt"},
       "",
       {{"my prog.txt", kSampleListing}}},
      {"BaspackNonAsciiName",
       Program::Baspack,
       {"-o", "Spiel_B\xc3\xa4r.txt"},
       "",
       {{"Spiel_B\xc3\xa4r.txt", kSampleListing}}},
      {"BaspackNonAsciiMissing",
       Program::Baspack,
       {"Gr\xc3\xbc\xc3\x9f"
        "e.txt"},
       "",
       {}},
      // (No line is left out: the summary would name the input as given,
      // with the slash of each system.)
      {"BaspackConvertsWithListingFromAFolder",
       Program::Baspack,
       {"-o", "src/prog.txt"},
       "",
       {{"src/prog.txt", kSampleListing + "\r\n"}},
       {"-o", "src\\prog.txt"}},
      {"BaspackForwardSlashesOnWindows",
       Program::Baspack,
       {"src/prog.txt"},
       "",
       {{"src/prog.txt", kSampleListing}}},
      {"BaspackDriveLetterPath",
       Program::Baspack,
       {"{dir}/src/prog.txt"},
       "",
       {{"src/prog.txt", kSampleListing}},
       {"{dir}\\src\\prog.txt"}},
      {"BaspackEmptyInput", Program::Baspack, {"-o", "e.txt"}, "", {{"e.txt", ""}}},
      {"BaspackCtrlZEndsTheText",
       Program::Baspack,
       {"-o", "e.txt"},
       "",
       {{"e.txt",
         "\x1a"
         "10 x\r\n"}}},
      {"BaspackInvalidLines", Program::Baspack, {"-o", "bad.txt"}, "", {{"bad.txt", invalidLines}}},
      {"BaspackMixedLineEnds",
       Program::Baspack,
       {"-o", "mix.txt"},
       "",
       {{"mix.txt", mixedLineEnds}}},
      {"BaspackLineLongerThanOneMebibyte",
       Program::Baspack,
       {"long.txt"},
       "",
       {{"long.txt", longLine}}},
      {"BaspackReadsLinesAsTheMachineDoes",
       Program::Baspack,
       {"-o", "prog.txt"},
       "",
       {{"prog.txt", "10 PRINT \"CAPS\"\r\n20 data red,blue  \r\n30 fori=1ton:cont\r\n"}}},
      {"BaspackInvalidLineCountPast65535",
       Program::Baspack,
       {"many.txt"},
       "",
       {{"many.txt", manyInvalid}}},
      {"BaspackNameWithC1ControlsAndBackspaces",
       Program::Baspack,
       {"\xc2\x9bJ\b\b\rZ.txt"},
       "",
       {}},
      {"BaspackEveryKeyword",
       Program::Baspack,
       {"-o", "keywords.txt"},
       "",
       {{"keywords.txt", keywords}}},
      {"BaspackBundledExample",
       Program::Baspack,
       {"-o", "example.txt"},
       "",
       {{"example.txt", example}}},
      {"BaspackOnlyTheProgramIsAsked",
       Program::Baspack,
       {"prog.txt"},
       "",
       {{"prog.txt", kSampleListing}, {"prog.out", "old listing"}}},
      {"BaspackOutputIsTheInput", Program::Baspack, {"prog.bas"}, "yy", overInput},
      {"BaspackOutputIsTheInputByDot", Program::Baspack, {"./prog.bas"}, "yy", overInput},
      {"BaspackOutputIsTheInputThroughAFolder",
       Program::Baspack,
       {"sub/../prog.bas"},
       "yy",
       overInput,
       {"sub\\..\\prog.bas"}},
      {"BaspackListingIsTheInput", Program::Baspack, {"-o", "prog.out"}, "yy", overInput},
      {"BaspackListingIsAHardLinkToTheInput",
       Program::Baspack,
       {"-o", "hard.txt"},
       "yy",
       overInput,
       {},
       {{"hard.txt", "hard.out"}}},
      {"BaspackOutputIsAFolder",
       Program::Baspack,
       {"prog.txt"},
       "",
       {{"prog.txt", kSampleListing}, {"prog.bas/", ""}}},
      {"BaslistUsageWithoutArguments", Program::Baslist, {}, "", {}},
      {"BaslistUsageTwoArguments", Program::Baslist, {"a.bas", "b.bas"}, "", {}},
      {"BaslistHelp", Program::Baslist, {"--help"}, "", {}},
      {"BaslistVersion", Program::Baslist, {"--version"}, "", {}},
      {"BaslistMissingInput", Program::Baslist, {"missing.bas"}, "", {}},
      {"BaslistMissingFolder", Program::Baslist, {"games/demo.prg"}, "", {}},
      {"BaslistInputIsAFolder", Program::Baslist, {"folder.bas"}, "", {{"folder.bas/", ""}}},
      {"BaslistLongName",
       Program::Baslist,
       {"LONGFILENAME.PRG"},
       "",
       {{"LONGFILENAME.PRG", kSampleProgram}}},
      {"BaslistTwoDots", Program::Baslist, {"my.prog.prg"}, "", {{"my.prog.prg", kSampleProgram}}},
      {"BaslistNoExtension", Program::Baslist, {"demo"}, "", {{"demo", kSampleProgram}}},
      {"BaslistFromAFolder",
       Program::Baslist,
       {"games/demo.prg"},
       "",
       {{"games/demo.prg", kSampleProgram}},
       {"games\\demo.prg"}},
      {"BaslistEveryKeyword",
       Program::Baslist,
       {"keywords.bas"},
       "",
       {{"keywords.bas", keywordsProgram}}},
      {"BaslistOtherLoadAddress",
       Program::Baslist,
       {"demo.prg"},
       "y",
       {{"demo.prg", Bytes({0x01, 0x09, 0, 0})}, {"demo.txt", "old listing"}}},
      {"BaslistZeroLoadAddress",
       Program::Baslist,
       {"demo.prg"},
       "y",
       {{"demo.prg", Bytes({0x00, 0x08, 0, 0})}, {"demo.txt", "old listing"}}},
      {"BaslistOneByte",
       Program::Baslist,
       {"demo.prg"},
       "y",
       {{"demo.prg", "\x02"}, {"demo.txt", "old listing"}}},
      {"BaslistEmptyFile", Program::Baslist, {"demo.prg"}, "", {{"demo.prg", ""}}},
      {"BaslistLoadAddressCut", Program::Baslist, {"demo.prg"}, "", {{"demo.prg", "\x01"}}},
      {"BaslistCutInTheSecondLine",
       Program::Baslist,
       {"demo.prg"},
       "",
       {{"demo.prg", kSampleProgram.substr(0, 16)}}},
      {"BaslistEndMarkerCut",
       Program::Baslist,
       {"demo.prg"},
       "",
       {{"demo.prg", kSampleProgram.substr(0, 21)}}},
      {"BaslistCutInALineOfOverAMebibyte",
       Program::Baslist,
       {"demo.prg"},
       "y",
       {{"demo.prg",
         Bytes({0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x99, 0x00, 0x10, 0x08, 0x14, 0x00}) +
             std::string(1100000, 'A')},
        {"demo.txt", "old listing"}}},
      {"BaspackWithBothOutputsOld",
       Program::Baspack,
       {"-o", "demo.txt"},
       "yy",
       {{"demo.txt", kSampleListing}, {"demo.bas", "old program"}, {"demo.out", "old listing"}}},
      {"BaslistProgramWithoutLines",
       Program::Baslist,
       {"demo.prg"},
       "",
       {{"demo.prg", Bytes({0x01, 0x08, 0, 0})}}},
      {"BaslistBytesAfterTheEndMarker",
       Program::Baslist,
       {"demo.prg"},
       "",
       {{"demo.prg", kSampleProgram + kSampleProgram}}},
      {"BaslistInputIsItsOwnListing",
       Program::Baslist,
       {"demo.txt"},
       "y",
       {{"demo.txt", kSampleProgram}}},
      {"BaslistInputIsItsOwnListingByDot",
       Program::Baslist,
       {"./demo.txt"},
       "y",
       {{"demo.txt", kSampleProgram}}},
      {"BaslistInputIsItsOwnListingThroughAFolder",
       Program::Baslist,
       {"sub/../demo.txt"},
       "y",
       {{"sub/", ""}, {"demo.txt", kSampleProgram}}},
      // The options and messages of 1.3.0: the reasons report on standard
      // output, the UTF-16 refusal, the notes, the other load address.
      {"BaspackReasonsReport",
       Program::Baspack,
       {"-cv", "prog.txt"},
       "",
       {{"prog.txt", invalidLines + "60 ?\"{foo}\"\r\n70 ?\"gr\xc3\xbc\"\r\n"}}},
      {"BaspackUtf16",
       Program::Baspack,
       {"-o", "prog.txt"},
       "yy",
       {{"prog.txt", Bytes({0xFF, 0xFE, 0x31, 0x00})}, {"prog.bas", "old program"}}},
      {"BaspackCapitalsAndSpaces",
       Program::Baspack,
       {"-u", "-so", "caps.txt"},
       "",
       {{"caps.txt", FromSource("tests/fixtures/capitals.txt")}}},
      {"BaspackMemoryNote", Program::Baspack, {"big.txt"}, "", {{"big.txt", bigListing}}},
      {"BaslistNamesAndSpaces",
       Program::Baslist,
       {"-cs", "spaces.prg"},
       "",
       {{"spaces.prg", FromSource("tests/fixtures/spaces.bas")}}},
      {"BaslistStoredForC000",
       Program::Baslist,
       {"code.prg"},
       "",
       {{"code.prg", Bytes({0x00, 0xC0, 0xA9, 0x00, 0x60})}}},
  };
  // Both questions of BASPACK, and BasList's one, answered with every kind of key.
  const std::pair<std::string, std::string> baspackKeys[] = {
      {"yy", "Yes"},        {"ny", "NoYes"},    {"yn", "YesNo"},    {"yY", "YesShifted"},
      {"Yy", "ShiftedYes"}, {"", "EndOfInput"}, {"y", "YesThenEnd"}};
  // The name goes into the test's name in place of the keys, as keys can be empty or control
  // characters. "ny" gives BaspackQuestionsNoYes. yY and Yy need different words too, since test
  // names must be unique.
  for (const auto& [keys, name] : baspackKeys) {
    cases.push_back(
        {"BaspackQuestions" + name, Program::Baspack, {"-o", "prog.txt"}, keys, sampleWithOutputs});
  }
  // The last entry is one key press that arrives as three bytes, the first of them ESC, so it
  // shows what a program makes of the bytes that follow.
  const std::pair<std::string, std::string> baslistKeys[] = {
      {"y", "Yes"},     {"n", "No"},        {"Y", "Shifted"},
      {"\r", "Return"}, {"", "EndOfInput"}, {"\x1bOP", "EscapeSequence"}};
  for (const auto& [keys, name] : baslistKeys) {
    cases.push_back({"BaslistQuestion" + name, Program::Baslist, {"DEMO.PRG"}, keys, program});
  }
  // The loop keeps the returned vector alive until it ends, so its elements can be moved out
  // instead of copied.
  for (Case& c : DiskImageCases()) cases.push_back(std::move(c));
  // What a run tells its user: the table the Linux build is checked against.
  for (const testing_support::RunReportCase& row : testing_support::RunReportCases()) {
    // Neither a Windows command line nor hard links are set, so these rows run with the same
    // arguments on both sides and have to use names that both systems understand.
    Case c{"RunReport" + row.name,
           row.baslist ? Program::Baslist : Program::Baspack,
           row.arguments,
           row.keys,
           {}};
    for (const auto& [path, bytes] : row.files) c.files.push_back({path, bytes});
    cases.push_back(std::move(c));
  }
  return cases;
}

// Every file and folder below `root`: folders as "<folder>", files as their bytes.
std::map<std::string, std::string> Tree(const std::string& root) {
  // Sorted by path, so failures come in a steady order. A hard link appears as a file of its own
  // with its bytes: contents are compared, not which names belong together.
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Relative to the root, because the two scratch folders have different names. This Linux
    // process reads both of them, so the paths have forward slashes for the Windows run as well.
    const std::string path = std::filesystem::relative(entry.path(), root).string();
    tree[path] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
  }
  return tree;
}

// Called once for each of the two folders, so that both programs start from the same files. A
// failing file system call throws, which GoogleTest reports as a failed test.
void Lay(const ScratchDir& dir, const Case& c) {
  for (const Entry& entry : c.files) {
    const std::filesystem::path path = dir.File(entry.path);
    // For "src/prog.txt" this makes src; for a file at the top the parent is the scratch folder,
    // which exists already, and that is no error.
    std::filesystem::create_directories(entry.path.back() == '/' ? path : path.parent_path());
    if (entry.path.back() != '/') dir.Write(entry.path, entry.bytes);
  }
  // After the files, since a link needs its first name to exist.
  for (const auto& [existing, second] : c.hardLinks) {
    std::filesystem::create_hard_link(dir.File(existing), dir.File(second));
  }
}

// "{dir}" as the folder: /tmp/x on Linux, Z:\tmp\x under wine.
std::vector<std::string> InFolder(std::vector<std::string> arguments, const std::string& folder) {
  // The list was taken by value, so the case's own arguments keep their placeholder for the other
  // run.
  for (std::string& argument : arguments) {
    if (const size_t at = argument.find("{dir}"); at != std::string::npos) {
      // 5 is the length of "{dir}". With the folder Z:\tmp\x, "{dir}\src\prog.txt" becomes
      // Z:\tmp\x\src\prog.txt. The first placeholder of an argument is replaced, a second one
      // would stay.
      argument.replace(at, 5, folder);
    }
  }
  return arguments;
}

// Wine shows the Linux root as drive Z: by default, so an absolute path needs just the drive in
// front and its slashes turned. A relative path would come out wrong.
std::string WindowsFolder(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// A short view of bytes for a failure message.
std::string Shown(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes.substr(0, 400)) {
    // Without the cast a byte from 0x80 up is negative where char is signed, and would be printed
    // with its sign bits, as ffffff80 in place of 80.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      // Holds a backslash, x, two digits and the closing zero, 5 bytes. Line ends take this way
      // too, so CR LF and LF can be told apart in a message.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    }
  }
  return bytes.size() > 400 ? shown + "..." : shown;
}

// Empty when `windowsBytes` and `linuxBytes` are the same bytes; otherwise where they
// part, shown around that place.
std::string Difference(const std::string& windowsBytes, const std::string& linuxBytes) {
  // A string rather than a bool, so that comparing the result with "" both decides the check and
  // prints the place.
  if (windowsBytes == linuxBytes) return "";
  size_t at = 0;
  // Stops at the end of the shorter one, so when one is the beginning of the other the place is
  // the shorter length: "abc" and "abcd" part at byte 3.
  while (at < windowsBytes.size() && at < linuxBytes.size() && windowsBytes[at] == linuxBytes[at])
    ++at;
  // Up to 40 bytes of common text lead in: a difference at 100 shows bytes 60 to 179, one at 10
  // starts from 0. The test guards the unsigned subtraction. As the start is not past either end,
  // substr cannot throw.
  const size_t from = at < 40 ? 0 : at - 40;
  return "from byte " + std::to_string(at) + " of " + std::to_string(windowsBytes.size()) +
         " and " + std::to_string(linuxBytes.size()) + ":\n  Windows " +
         Shown(windowsBytes.substr(from, 120)) + "\n  Linux   " +
         Shown(linuxBytes.substr(from, 120));
}

class SameOnBothBuilds : public testing::TestWithParam<Case> {
 protected:
  // Not in SetUpTestSuite: GoogleTest skips the tests of a suite whose set-up
  // failed, and ctest would count those as skipped, not failed.
  void SetUp() override { testing_support::StartWine(); }
};

// The checks are EXPECTs, not ASSERTs, so one run shows every way in which the two programs part.
TEST_P(SameOnBothBuilds, FilesStreamsAndStatus) {
  const Case& c = GetParam();
  // A folder for each program: in a shared one the second run would find the first one's outputs
  // and ask other questions.
  ScratchDir linuxDir;
  ScratchDir windowsDir;
  Lay(linuxDir, c);
  Lay(windowsDir, c);

  std::vector<std::string> linuxCommand = InFolder(c.arguments, linuxDir.path());
  // The program's path goes to the front after the placeholders are replaced, as the first word of
  // a command is what is run.
  linuxCommand.insert(linuxCommand.begin(),
                      c.program == Program::Baspack ? BASPACK_PATH : BASLIST_PATH);
  const Finished onLinux = RunWithoutTerminal({linuxCommand, c.keys, linuxDir.path()});

  // An empty list means the same arguments as on Linux, so a row cannot ask for a Windows run
  // without arguments while the Linux one has some.
  const std::vector<std::string>& windowsArguments =
      c.windowsArguments.empty() ? c.arguments : c.windowsArguments;
  const Finished onWindows = RunWithoutTerminal(
      {testing_support::UnderWine(c.program == Program::Baspack ? "baspack.exe" : "baslist.exe",
                                  InFolder(windowsArguments, WindowsFolder(windowsDir.path()))),
       c.keys, windowsDir.path()});

  EXPECT_EQ(onWindows.status, onLinux.status);
  // Byte for byte, line ends included: a CR added on one side alone is a failure.
  EXPECT_EQ(Difference(onWindows.standardOutput, onLinux.standardOutput), "") << "standard output";
  EXPECT_EQ(Difference(onWindows.standardError, onLinux.standardError), "") << "standard error";
  // Read after both runs have ended, and the inputs are in the trees as well, so a damaged input
  // shows up like a wrong output.
  const auto linuxTree = Tree(linuxDir.path());
  const auto windowsTree = Tree(windowsDir.path());
  // This pass finds files that are missing or different under wine; it cannot see extra ones,
  // which is why a second pass goes the other way.
  for (const auto& [path, bytes] : linuxTree) {
    const auto found = windowsTree.find(path);
    if (found == windowsTree.end()) {
      ADD_FAILURE() << path << " is missing on Windows";
    } else if (found->second != bytes) {
      ADD_FAILURE() << path << " differs " << Difference(found->second, bytes);
    }
  }
  for (const auto& [path, bytes] : windowsTree) {
    if (!linuxTree.contains(path)) ADD_FAILURE() << path << " is left only on Windows";
  }
}

// Where Windows differs on purpose: names that differ only in case name one
// file, so an output whose name is the input's in other letters is the input.
TEST(OnlyOnWindows, AnOutputNamedInOtherCaseIsTheInput) {
  // A plain TEST has no fixture, so it has to start wine itself.
  testing_support::StartWine();
  ScratchDir dir;
  // The output would be PROG.bas, which on Linux is a second file beside this one.
  dir.Write("PROG.BAS", kSampleListing);
  // The y stands ready for a question about overwriting: if the program asked instead of refusing,
  // the listing would be replaced and the last check would fail.
  const Finished run = RunWithoutTerminal(
      {testing_support::UnderWine("baspack.exe", {"PROG.BAS"}), "y", dir.path()});
  EXPECT_EQ(run.status, 2);  // refused before anything is made
  EXPECT_NE(run.standardError.find("\aERROR: File `PROG.bas` is the input file itself!\r\n"),
            std::string::npos)
      << Shown(run.standardError);
  EXPECT_EQ(dir.Read("PROG.BAS"), kSampleListing);
}

// Many runs at once into one folder, each packing its own listing of the
// same name with -o: the program file and the listing left are those of one
// run, as the folder's lock keeps the runs' renames apart. Each listing is
// marked by the number of its run in a REM, which both outputs keep.
TEST(OnlyOnWindows, ManyRunsAtOnceLeaveOneRunsPair) {
  testing_support::StartWine();
  constexpr int kRuns = 16;
  // Gives the four characters after the first REM code and its blank, "1007" for run 7. Adding
  // 1000 keeps each number at four digits, and the marked line comes first in its listing.
  const auto markIn = [](const std::string& file) {
    const size_t at = file.find("\x8f ");  // REM
    return at == std::string::npos ? std::string("none") : file.substr(at + 2, 4);
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ScratchDir dir;
    // With both outputs there from the start, every run has files to replace, which is what its
    // two answers are for.
    dir.Write("p.bas", "old program");
    dir.Write("p.out", "old listing");
    // Held by pointer, so the vector can grow without moving a running program's object.
    std::vector<std::unique_ptr<testing_support::RunningProgram>> runs;
    for (int run = 0; run < kRuns; ++run) {
      // Each run reads from a folder of its own but works in the shared one, so the inputs are
      // apart while p.bas and p.out are fought over.
      const std::string folder = "in" + std::to_string(run);
      std::filesystem::create_directory(dir.File(folder));
      dir.Write(folder + "/p.txt", "1 rem " + std::to_string(1000 + run) + "\r\n" + kSampleListing);
      runs.push_back(
          std::make_unique<testing_support::RunningProgram>(testing_support::NoTerminalRun{
              testing_support::UnderWine("baspack.exe", {"-o", folder + "\\p.txt"}), "yy",
              dir.path()}));
    }
    // Waiting begins after the last start, so that the runs overlap; waiting inside the loop above
    // would play them one after another.
    for (const auto& run : runs) {
      const testing_support::Finished done = run->Wait(60);
      EXPECT_EQ(done.status, 0) << done.standardOutput;
    }
    const std::string program = dir.Read("p.bas");
    // Needed before the comparison below: two files without a mark would both give "none" and
    // count as equal.
    EXPECT_NE(markIn(program), "none");
    EXPECT_EQ(markIn(program), markIn(dir.Read("p.out")));
    size_t entries = 0;
    // Does not go into subfolders, so the inputs are not counted, and the folders in0 to in15 are
    // no regular files. That leaves p.bas and p.out.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.is_regular_file()) ++entries;
    }
    EXPECT_EQ(entries, 2u);  // no temporary, no second name left
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SameOnBothBuilds, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& param) {
                           // GoogleTest takes letters, digits and underscores here and stops on a
                           // name used twice, so a row's name must keep to both rules.
                           return param.param.name;
                         });

}  // namespace
