// The command lines both programs take: options before the file name, each
// at most once, and the lone `-o` that is no file name; a wrong one gets the
// line that names its first fault.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "baslist/driver.h"
#include "baspack/driver.h"
#include "run/messages.h"

namespace {

// Checks the command-line readers of two programs, table by table. Each row pairs an argument list
// with the result expected: the fields of the parsed line, or no line and the exact fault text.
// The loops hand the arguments to `ReadCommandLine`, compare whether a line came back, then the
// fault, and go on to the fields when there is a line. The expected fields of two tables share one
// struct; the image table carries its own. A last check covers the text of the invalid-line
// message.
struct Accepted {
  bool withListing = false;
  bool withNames = false;
  std::string_view fileName;
};

TEST(CommandLine, Baspack) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<Accepted> accepted;  // empty: the usage text and `fault`
    // Stays empty in accepted rows, so the loop also proves that an accepted line reports no
    // fault.
    std::string_view fault = {};
  };
  // Position decides before spelling: in `-o -o` the second one is last and so the file name,
  // while in `-o -o a.txt` both are options and the second is a repeat. Letters in a group count
  // one by one: `-c -oc a.txt` fails on the c inside `-oc`, and `-cX` is reported as `-X`.
  const Case cases[] = {
      {{"a.txt"}, Accepted{.fileName = "a.txt"}},
      {{"-o", "a.txt"}, Accepted{.withListing = true, .fileName = "a.txt"}},
      {{"-c", "a.txt"}, Accepted{.withNames = true, .fileName = "a.txt"}},
      {{"-o", "-c", "a.txt"},
       Accepted{.withListing = true, .withNames = true, .fileName = "a.txt"}},
      {{"-c", "-o", "a.txt"},
       Accepted{.withListing = true, .withNames = true, .fileName = "a.txt"}},
      {{"-oc", "a.txt"}, Accepted{.withListing = true, .withNames = true, .fileName = "a.txt"}},
      {{"-c"}, Accepted{.fileName = "-c"}},  // a lone -c is a file name, as a lone -O is
      {{"-O"}, Accepted{.fileName = "-O"}},
      {{"-o", "-o"}, Accepted{.withListing = true, .fileName = "-o"}},
      {{"-c", "-o"}, Accepted{.withNames = true, .fileName = "-o"}},
      {{}, std::nullopt, "No file name: the last argument names the file."},
      {{"-o"}, std::nullopt, "No file name: the last argument names the file."},
      {{"-o", "-o", "a.txt"}, std::nullopt, "Option `-o` is given twice."},
      {{"-c", "-oc", "a.txt"}, std::nullopt, "Option `-c` is given twice."},
      {{"-x", "a.txt"}, std::nullopt, "Unknown option `-x`: baspack --help lists the options."},
      {{"-O", "a.txt"}, std::nullopt, "Unknown option `-O`: baspack --help lists the options."},
      {{"-cX", "a.txt"}, std::nullopt, "Unknown option `-X`: baspack --help lists the options."},
      {{"--list", "a.txt"},
       std::nullopt,
       "Unknown option `--list`: baspack --help lists the options."},
      {{"-", "a.txt"}, std::nullopt, "Unknown option `-`: baspack --help lists the options."},
      {{"a.txt", "-o"}, std::nullopt, "Options go before the file name: `-o` follows `a.txt`."},
      {{"a.txt", "b.txt"},
       std::nullopt,
       "Options go before the file name: `b.txt` follows `a.txt`."},
      // the first fault from the left
      {{"-x", "a.txt", "-o"},
       std::nullopt,
       "Unknown option `-x`: baspack --help lists the options."},
      {{"-o", "-c", "a.txt", "b.txt"},
       std::nullopt,
       "Options go before the file name: `b.txt` follows `a.txt`."},
  };
  for (const Case& c : cases) {
    const auto read = baspack::ReadCommandLine(c.arguments);
    const auto& line = read.line;
    // Must be an ASSERT: past it both optionals are filled or both empty, which the dereferences
    // below rely on. A failure prints the number of arguments, not the row.
    ASSERT_EQ(line.has_value(), c.accepted.has_value()) << c.arguments.size();
    EXPECT_EQ(read.fault, c.fault);
    // A refused row ends here, after its fault was compared, since it has no fields to read.
    if (!line) continue;
    EXPECT_EQ(line->options.withListing, c.accepted->withListing);
    EXPECT_EQ(line->options.withNames, c.accepted->withNames);
    EXPECT_EQ(line->fileName, c.accepted->fileName);
  }
}

// -d and its image stand among the options, once, with a file name after.
TEST(CommandLine, BaspackImage) {
  struct Case {
    std::vector<std::string_view> arguments;
    // Doubles as the mark of acceptance, so an accepted line without an image cannot be a row
    // here; the check after the loop covers that one.
    std::string_view image;  // empty: the usage text and `fault`
    std::string_view fileName;
    // Comes before `fault` in the positional initializers, so refused rows have to spell out false
    // to reach the fault text.
    bool withListing = false;
    std::string_view fault = {};
  };
  // `-d` takes whatever follows it: in `-d -o a.txt` the image is `-o`, and withListing must stay
  // false. In `-d a.txt` the last argument is the file name, which leaves no image.
  const Case cases[] = {
      {{"-d", "x.d64", "a.txt"}, "x.d64", "a.txt"},
      {{"-o", "-d", "x.d64", "a.txt"}, "x.d64", "a.txt", true},
      {{"-d", "x.d64", "-o", "a.txt"}, "x.d64", "a.txt", true},
      {{"-d", "-o", "a.txt"}, "-o", "a.txt"},  // the argument after -d is the image
      {{"-d", "a.txt"}, "", "", false, "-d needs the image's name after it."},
      {{"-d", "x.d64", "-d", "y.d64", "a.txt"}, "", "", false, "Option `-d` is given twice."},
      {{"-d", "", "a.txt"}, "", "", false, "-d needs the image's name after it."},
      {{"-od", "x.d64", "a.txt"},
       "",
       "",
       false,
       "-d stands alone, with the image's name after it."},
      {{"a.txt", "-d", "x.d64"},
       "",
       "",
       false,
       "Options go before the file name: `-d` follows `a.txt`."},
  };
  for (const Case& c : cases) {
    const auto read = baspack::ReadCommandLine(c.arguments);
    const auto& line = read.line;
    ASSERT_EQ(line.has_value(), !c.image.empty()) << c.arguments.size() << c.image;
    EXPECT_EQ(read.fault, c.fault);
    if (!line) continue;
    EXPECT_EQ(line->imageName, c.image);
    EXPECT_EQ(line->fileName, c.fileName);
    EXPECT_EQ(line->options.withListing, c.withListing);
  }
  // Without `-d` the line is accepted and its image name compares equal to the empty text.
  EXPECT_EQ(baspack::ReadCommandLine(std::vector<std::string_view>{"a.txt"}).line->imageName, "");
}

TEST(CommandLine, Baslist) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<Accepted> accepted = {};
    std::string_view fault = {};
  };
  // `-cf` shows a group being accepted; the loop compares what c sets and leaves f unchecked. `-o`
  // is unknown to this program before a file name, yet alone it is a file name like `-c`.
  const Case cases[] = {
      {{"a.bas"}, Accepted{.fileName = "a.bas"}},
      {{"-c", "a.bas"}, Accepted{.withNames = true, .fileName = "a.bas"}},
      {{"-cf", "a.bas"}, Accepted{.withNames = true, .fileName = "a.bas"}},
      {{"-c"}, Accepted{.fileName = "-c"}},
      {{"-o"}, Accepted{.fileName = "-o"}},
      {{}, std::nullopt, "No file name: the last argument names the file."},
      {{"-o", "a.bas"}, std::nullopt, "Unknown option `-o`: baslist --help lists the options."},
      {{"a.bas", "-c"}, std::nullopt, "Options go before the file name: `-c` follows `a.bas`."},
      {{"-c", "-c", "a.bas"}, std::nullopt, "Option `-c` is given twice."},
  };
  for (const Case& c : cases) {
    const auto read = baslist::ReadCommandLine(c.arguments);
    const auto& line = read.line;
    ASSERT_EQ(line.has_value(), c.accepted.has_value()) << c.arguments.size();
    EXPECT_EQ(read.fault, c.fault);
    if (!line) continue;
    // `withListing` of the shared struct is not compared here, so setting it in a row of this
    // table would test nothing.
    EXPECT_EQ(line->options.withNames, c.accepted->withNames);
    EXPECT_EQ(line->fileName, c.accepted->fileName);
  }
}

// The console's message for an invalid line keeps its count whole.
TEST(InvalidLineMessage, BellAndACountThatIsNeverCut) {
  EXPECT_EQ(c64::InvalidLineMessage(3), "\aERROR: invalid line or line number out of range #3");
  // 65536 is 2 to the 16th: a count held in 16 bits would wrap and print #0.
  EXPECT_EQ(c64::InvalidLineMessage(65536),
            "\aERROR: invalid line or line number out of range #65536");
}

}  // namespace
