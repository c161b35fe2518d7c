/*
 * Tries the table reader, the path lookup and the include check on made input first, then on the
 * project itself. The table tests read pages held in strings, while the include test has a
 * FixtureTree write a small source tree to disk and compares the whole list of faults, wording and
 * order included. The last test reads the real page below SOURCE_DIR and expects no faults, so a
 * forbidden include in the project's own sources fails the test run.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/layout/room_rules.h"

namespace layout {
namespace {

namespace fs = std::filesystem;

// A fresh folder of files for one case, removed afterwards.
class FixtureTree {
 public:
  FixtureTree() {
    // mkdtemp writes its unique ending over the six X's in place, so the pattern has to be a
    // writable string, and root_ can take the name only after the call.
    std::string pattern = (fs::temp_directory_path() / "room-includes-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~FixtureTree() { fs::remove_all(root_); }
  // Two copies would hold the same folder, and the first one destroyed would delete it under the
  // other.
  FixtureTree(const FixtureTree&) = delete;
  FixtureTree& operator=(const FixtureTree&) = delete;

  const fs::path& root() const { return root_; }
  // The name must be relative, since joining an absolute path with / would drop root_. The stream
  // is a temporary that closes at the end of its statement, so the text is written out before the
  // check reads it.
  void Write(const std::string& file, const std::string& text) const {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }

 private:
  fs::path root_;
};

// The page's table as a page gives it: prose around it, prose in its cells.
constexpr std::string_view kPage =
    "# Rooms\n"
    "\n"
    "| room | may include |\n"
    "|---|---|\n"
    "| `core/` | nothing of the project |\n"
    "| `core/codes/` | `core/` |\n"
    "| `files/` | `core/`, and `stop/` for its stops |\n"
    "| `stop/` | |\n"
    "| `tests/unit/` | `core/` `core/codes/` `files/` `stop/` |\n"
    "\n"
    "| other | table |\n"
    "|---|---|\n"
    "| `core/` | `files/` |\n";

// The blank line after the tests/unit/ row ends the table, so the second table's arrow from core/
// to files/ must not show up in the result.
TEST(RoomTable, ReadsEachRoomsArrows) {
  const ReadTable read = ReadRoomTable(kPage);
  EXPECT_EQ(read.faults, std::vector<std::string>{});
  const RoomTable expected = {
      {"core/", {}},
      {"core/codes/", {"core/"}},
      {"files/", {"core/", "stop/"}},
      {"stop/", {}},
      {"tests/unit/", {"core/", "core/codes/", "files/", "stop/"}},
  };
  EXPECT_EQ(read.rooms, expected);

  EXPECT_EQ(RoomOf(read.rooms, "core/numbers.cpp"), "core/");
  EXPECT_EQ(RoomOf(read.rooms, "core/codes/checksums.h"), "core/codes/");
  EXPECT_EQ(RoomOf(read.rooms, "core/deeper/part.h"), "core/");  // the nearest room above
  // The room's slash is part of the comparison: "corex/" does not begin with "core/".
  EXPECT_EQ(RoomOf(read.rooms, "corex/part.h"), "");
  // Only tests/unit/ has a row, and a room covers what lies below it, not the folders beside it.
  EXPECT_EQ(RoomOf(read.rooms, "tests/e2e/run_test.cpp"), "");
  EXPECT_EQ(RoomOf(read.rooms, "string"), "");
}

TEST(RoomTable, NamesWhatMakesItNoDrawing) {
  const std::string head = "| room | may include |\n|---|---|\n";
  struct Case {
    std::string page;
    std::string fault;
  };
  // Each page yields exactly one fault, because the loop compares the entire list with a single
  // entry. A new page that breaks two rules would need another kind of comparison.
  const Case cases[] = {
      {"# no table\n| room | arrows |\n|---|---|\n| `a/` | |\n",
       "no table headed \"| room | may include |\""},
      {head, "the table has no rows"},
      {head + "| `a/` | |\n| nothing | `a/` |\n",
       "a row without one room and one cell of arrows: | nothing | `a/` |"},
      {head + "| `a/` `b/` | |\n| `b/` | |\n",
       "a row without one room and one cell of arrows: | `a/` `b/` | |"},
      {head + "| `a/` | | |\n", "a row without one room and one cell of arrows: | `a/` | | |"},
      {head + "| `a` | |\n", "`a` is no folder (one ends with /): | `a` | |"},
      {head + "| `a/` | `b.h` |\n", "`b.h` is no folder (one ends with /): | `a/` | `b.h` |"},
      {head + "| `a/` | |\n| `a/` | |\n", "the room a/ has two rows"},
      {head + "| `a/` | `b/` |\n", "a/ may include b/, which has no row"},
      {head + "| `a/` | `b/` |\n| `b/` | `c/` |\n| `c/` | `a/` |\n",
       "the arrows make a circle: a/ -> b/ -> c/ -> a/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRoomTable(c.page).faults, std::vector<std::string>{c.fault}) << c.page;
  }
}

// One tree with every way an include is written, right and wrong; the
// table's example first: the core including the files.
TEST(RoomIncludes, FindsEveryIncludeTheTableDoesNotAllow) {
  FixtureTree tree;
  tree.Write("core/numbers.cpp",
             "#include \"core/numbers.h\"\n"
             "#include <string>\n"
             "#include \"files/files.h\"\n");
  tree.Write("core/numbers.h",
             "#pragma once\n"
             "// #include \"files/files.h\" in a comment is not read\n"
             "  #  include   \"stop/stop.h\"  // spaced out\n"
             "#include \"gtest/gtest.h\"\n");
  // "codes.h" is found beside the file and stays in its own room, while "../../files/files.h"
  // comes out as files/files.h once the dots are resolved.
  tree.Write("core/codes/codes.cpp",
             "#include \"codes.h\"\n"
             "#include \"core/numbers.h\"\n"
             "#include \"../../files/files.h\"\n");
  // Angle brackets do not exempt an include: its name is still read as a path from the root.
  tree.Write("core/codes/codes.h", "#include <files/files.h>\n");
  // With no row for core/deeper/, this file belongs to core/, which has no arrow to core/codes/
  // although that room lies inside its folder.
  tree.Write("core/deeper/part.h", "#include \"core/codes/codes.h\"\n");
  tree.Write("core/notes.txt", "#include \"files/files.h\"\n");
  tree.Write("files/files.h",
             "#include \"core/numbers.h\"\n"
             "#include \"stop/stop.h\"\n"
             "#include \"core/codes/codes.h\"\n");
  tree.Write("stop/stop.h", "#include <cstdint>\n");
  // Both arrows are in the table, so this file must be missing from the expected list.
  tree.Write("tests/unit/files_test.cpp",
             "#include \"core/codes/codes.h\"\n"
             "#include \"files/files.h\"\n");
  tree.Write("tools/tool.cpp", "int main() {}\n");
  // A binary tree and a hidden folder are not the source's.
  tree.Write("build/CMakeCache.txt", "");
  tree.Write("build/core/generated.cpp", "#include \"files/files.h\"\n");
  tree.Write(".cache/core/copy.cpp", "#include \"files/files.h\"\n");

  RoomTable rooms = ReadRoomTable(kPage).rooms;
  rooms["web/"] = {"core/"};
  // Rooms without a folder come first, then the files in sorted order, each with its faults in
  // line order; the comparison depends on that order.
  const std::vector<std::string> expected = {
      "the room web/ has no folder in the tree",
      "core/codes/codes.cpp:3: \"../../files/files.h\" is of files/, which core/codes/ may not "
      "include (it may include core/)",
      "core/codes/codes.h:1: <files/files.h> is of files/, which core/codes/ may not include (it "
      "may include core/)",
      "core/deeper/part.h:1: \"core/codes/codes.h\" is of core/codes/, which core/ may not include "
      "(it may include nothing of the project)",
      "core/numbers.cpp:3: \"files/files.h\" is of files/, which core/ may not include (it may "
      "include nothing of the project)",
      "core/numbers.h:3: \"stop/stop.h\" is of stop/, which core/ may not include (it may include "
      "nothing of the project)",
      "files/files.h:3: \"core/codes/codes.h\" is of core/codes/, which files/ may not include (it "
      "may include core/, stop/)",
      "tools/tool.cpp: in no room of the table",
  };
  EXPECT_EQ(CheckIncludes(tree.root(), rooms), expected);
}

std::string Joined(const std::vector<std::string>& faults) {
  std::ostringstream text;
  for (const std::string& fault : faults) text << "\n  " << fault;
  return text.str();
}

// The tree as it is against docs/architecture.md's table.
TEST(RoomIncludes, TheTreeKeepsTheDrawing) {
  std::ifstream in(fs::path(SOURCE_DIR) / "docs/architecture.md");
  ASSERT_TRUE(in) << "cannot read docs/architecture.md";
  std::ostringstream page;
  page << in.rdbuf();
  const ReadTable read = ReadRoomTable(page.str());
  // This stops the test, since checking includes against a half-read table would report faults
  // that only stem from the page.
  ASSERT_TRUE(read.faults.empty()) << "docs/architecture.md's room table:" << Joined(read.faults);
  // The rules the tree keeps above all: the core and the ports stand alone.
  EXPECT_EQ(read.rooms.at("core/"), std::set<std::string>{});
  // These lookups also demand that both rows exist: at() throws for a room that the table lacks.
  EXPECT_EQ(read.rooms.at("ports/"), std::set<std::string>{});

  const std::vector<std::string> faults = CheckIncludes(SOURCE_DIR, read.rooms);
  EXPECT_TRUE(faults.empty()) << "against docs/architecture.md's room table (\"The arrows, "
                                 "checked\"):"
                              << Joined(faults);
}

}  // namespace
}  // namespace layout
