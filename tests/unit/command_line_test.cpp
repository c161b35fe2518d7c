// The command lines both programs take: options before the file name, each
// at most once, and the lone `-o` that is no file name.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "baslist/driver.h"
#include "baspack/driver.h"
#include "run/messages.h"

namespace {

struct Accepted {
  bool withListing = false;
  bool withNames = false;
  std::string_view fileName;
};

TEST(CommandLine, Baspack) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<Accepted> accepted;  // empty: the usage text
  };
  const Case cases[] = {
      {{"a.txt"}, Accepted{.fileName = "a.txt"}},
      {{"-o", "a.txt"}, Accepted{.withListing = true, .fileName = "a.txt"}},
      {{"-c", "a.txt"}, Accepted{.withNames = true, .fileName = "a.txt"}},
      {{"-o", "-c", "a.txt"},
       Accepted{.withListing = true, .withNames = true, .fileName = "a.txt"}},
      {{"-c", "-o", "a.txt"},
       Accepted{.withListing = true, .withNames = true, .fileName = "a.txt"}},
      {{"-c"}, Accepted{.fileName = "-c"}},  // a lone -c is a file name, as a lone -O is
      {{"-O"}, Accepted{.fileName = "-O"}},
      {{"-o", "-o"}, Accepted{.withListing = true, .fileName = "-o"}},
      {{"-c", "-o"}, Accepted{.withNames = true, .fileName = "-o"}},
      {{}, std::nullopt},
      {{"-o"}, std::nullopt},
      {{"-o", "-o", "a.txt"}, std::nullopt},  // an option twice
      {{"-c", "-c", "a.txt"}, std::nullopt},
      {{"-x", "a.txt"}, std::nullopt},  // an unknown option
      {{"-O", "a.txt"}, std::nullopt},
      {{"-C", "a.txt"}, std::nullopt},
      {{"a.txt", "-o"}, std::nullopt},  // an option after the file name
      {{"a.txt", "-c"}, std::nullopt},
      {{"a.txt", "b.txt"}, std::nullopt},
      {{"-o", "-c", "-o", "a.txt"}, std::nullopt},  // four arguments
      {{"-o", "-c", "a.txt", "b.txt"}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto line = baspack::ReadCommandLine(c.arguments);
    ASSERT_EQ(line.has_value(), c.accepted.has_value()) << c.arguments.size();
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
    std::string_view image;  // empty: the usage text
    std::string_view fileName;
    bool withListing = false;
  };
  const Case cases[] = {
      {{"-d", "x.d64", "a.txt"}, "x.d64", "a.txt"},
      {{"-o", "-d", "x.d64", "a.txt"}, "x.d64", "a.txt", true},
      {{"-d", "x.d64", "-o", "a.txt"}, "x.d64", "a.txt", true},
      {{"-d", "-o", "a.txt"}, "-o", "a.txt"},  // the argument after -d is the image
      {{"-d", "a.txt"}, "", ""},
      {{"-d", "x.d64", "-d", "y.d64", "a.txt"}, "", ""},
      {{"-d", "", "a.txt"}, "", ""},
      {{"a.txt", "-d", "x.d64"}, "", ""},
  };
  for (const Case& c : cases) {
    const auto line = baspack::ReadCommandLine(c.arguments);
    ASSERT_EQ(line.has_value(), !c.image.empty()) << c.arguments.size() << c.image;
    if (!line) continue;
    EXPECT_EQ(line->imageName, c.image);
    EXPECT_EQ(line->fileName, c.fileName);
    EXPECT_EQ(line->options.withListing, c.withListing);
  }
  EXPECT_EQ(baspack::ReadCommandLine(std::vector<std::string_view>{"a.txt"})->imageName, "");
}

TEST(CommandLine, Baslist) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<Accepted> accepted;
  };
  const Case cases[] = {
      {{"a.bas"}, Accepted{.fileName = "a.bas"}},
      {{"-c", "a.bas"}, Accepted{.withNames = true, .fileName = "a.bas"}},
      {{"-c"}, Accepted{.fileName = "-c"}},
      {{"-o"}, Accepted{.fileName = "-o"}},
      {{}, std::nullopt},
      {{"-o", "a.bas"}, std::nullopt},
      {{"a.bas", "-c"}, std::nullopt},
      {{"-C", "a.bas"}, std::nullopt},
      {{"-c", "-c", "a.bas"}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto line = baslist::ReadCommandLine(c.arguments);
    ASSERT_EQ(line.has_value(), c.accepted.has_value()) << c.arguments.size();
    if (!line) continue;
    EXPECT_EQ(line->options.withNames, c.accepted->withNames);
    EXPECT_EQ(line->fileName, c.accepted->fileName);
  }
}

// The console's message for an invalid line keeps its count whole.
TEST(InvalidLineMessage, BellAndACountThatIsNeverCut) {
  EXPECT_EQ(c64::InvalidLineMessage(3), "\aERROR: invalid line or line number out of range #3");
  EXPECT_EQ(c64::InvalidLineMessage(65536),
            "\aERROR: invalid line or line number out of range #65536");
}

}  // namespace
