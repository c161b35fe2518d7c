// The option -k ALG on both command lines: among the options, once, with one
// of the checksums' names; everything else as without it.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "baslist/driver.h"
#include "baspack/driver.h"

namespace {

// Feeds argument lists to the ReadCommandLine of baspack and of baslist and compares what comes
// back. A Case expects either an Accepted, with the options and file name read, or a fault text.
// Accepted rows leave `fault` empty, so they also check that no fault is reported. Both tests
// share these types, and NameOf makes the parsed checksum comparable with the name in a row.
struct Accepted {
  std::string_view checksum;  // empty: none
  bool withListing = false;
  bool withNames = false;
  std::string_view fileName;
};

struct Case {
  std::vector<std::string_view> arguments;
  std::optional<Accepted> accepted;  // empty: the usage text and `fault`
  std::string_view fault = {};
};

// No checksum arrives as a null pointer; it becomes an empty view, which equals the "" of a row
// without one.
std::string_view NameOf(const c64::ChecksumInfo* checksum) {
  return checksum == nullptr ? std::string_view() : checksum->name;
}

// A last argument reached after the options is the file name, whatever it looks like. So {"-k",
// "64er", "-k"} names a file `-k`, while in {"-k", "64er"} the 64er is the file, which leaves -k
// without its magazine.
TEST(ChecksumOption, Baspack) {
  const Case cases[] = {
      {{"-k", "64er", "a.txt"}, Accepted{"64er", false, false, "a.txt"}},
      {{"-o", "-k", "compute", "-c", "a.txt"}, Accepted{"compute", true, true, "a.txt"}},
      {{"-c", "-o", "-k", "ahoy2", "a.txt"}, Accepted{"ahoy2", true, true, "a.txt"}},
      {{"-k", "64er", "-k"}, Accepted{"64er", false, false, "-k"}},  // a lone -k is a file name
      {{"-k"}, Accepted{"", false, false, "-k"}},
      {{"-k", "a.txt"},
       std::nullopt,
       "-k needs the magazine's name after it."},  // no ALG before the file name
      {{"-k", "64er"}, std::nullopt, "-k needs the magazine's name after it."},
      {{"-k", "ahoy", "a.txt"},
       std::nullopt,
       "Unknown magazine `ahoy`: -k takes 64er, 64er3, ahoy1, ahoy2, ahoy3, compute."},
      {{"-k", "AHOY1", "a.txt"},
       std::nullopt,
       "Unknown magazine `AHOY1`: -k takes 64er, 64er3, ahoy1, ahoy2, ahoy3, compute."},
      {{"-k", "64er", "-k", "64er3", "a.txt"}, std::nullopt, "Option `-k` is given twice."},
      {{"-k", "64er", "-o", "-o", "a.txt"}, std::nullopt, "Option `-o` is given twice."},
      {{"a.txt", "-k", "64er"},
       std::nullopt,
       "Options go before the file name: `-k` follows `a.txt`."},
      {{"-ck", "64er", "a.txt"},
       std::nullopt,
       "-k stands alone, with the magazine's name after it."},
  };
  for (const Case& c : cases) {
    const auto read = baspack::ReadCommandLine(c.arguments);
    const auto& line = read.line;
    EXPECT_EQ(read.fault, c.fault);
    // Has to be an ASSERT: it leaves the test on a mismatch, before `c.accepted` is dereferenced
    // below while empty.
    ASSERT_EQ(line.has_value(), c.accepted.has_value()) << c.arguments[0] << c.arguments.size();
    if (!line) continue;
    EXPECT_EQ(NameOf(line->checksum), c.accepted->checksum);
    EXPECT_EQ(line->options.withListing, c.accepted->withListing);
    EXPECT_EQ(line->options.withNames, c.accepted->withNames);
    EXPECT_EQ(line->fileName, c.accepted->fileName);
  }
}

// baslist has no -o and refuses it as unknown, so withListing stays false in these rows and the
// loop does not compare it.
TEST(ChecksumOption, Baslist) {
  const Case cases[] = {
      {{"-k", "ahoy3", "a.bas"}, Accepted{"ahoy3", false, false, "a.bas"}},
      {{"-c", "-k", "64er3", "a.bas"}, Accepted{"64er3", false, true, "a.bas"}},
      {{"-k", "64er3", "-c", "a.bas"}, Accepted{"64er3", false, true, "a.bas"}},
      {{"-k", "64er3", "-o", "a.bas"},
       std::nullopt,
       "Unknown option `-o`: baslist --help lists the options."},
      {{"-k", "a.bas"}, std::nullopt, "-k needs the magazine's name after it."},
      {{"-k", "x", "a.bas"},
       std::nullopt,
       "Unknown magazine `x`: -k takes 64er, 64er3, ahoy1, ahoy2, ahoy3, compute."},
  };
  for (const Case& c : cases) {
    const auto read = baslist::ReadCommandLine(c.arguments);
    const auto& line = read.line;
    EXPECT_EQ(read.fault, c.fault);
    ASSERT_EQ(line.has_value(), c.accepted.has_value()) << c.arguments[0] << c.arguments.size();
    if (!line) continue;
    EXPECT_EQ(NameOf(line->checksum), c.accepted->checksum);
    EXPECT_EQ(line->options.withNames, c.accepted->withNames);
    EXPECT_EQ(line->fileName, c.accepted->fileName);
  }
}

}  // namespace
