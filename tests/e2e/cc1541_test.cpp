// Images checked against Debian's cc1541, an independent maker and reader
// of 1541 images: what it writes our reader reads, and what our writer
// writes it reads, with the same files and a BAM that agrees sector for
// sector.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/d64/disk_image.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

using c64::d64::DirectoryEntry;
using c64::d64::FileTypeText;
using testing_support::ScratchDir;

std::string Pattern(size_t size, size_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 254 + seed) & 0xFF);
  return bytes;
}

// cc1541's arguments after the program; the run's standard output without
// its colours.
std::string Cc1541(const ScratchDir& dir, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), CC1541_PATH);
  const testing_support::Finished run = testing_support::RunWithoutTerminal(
      {.arguments = arguments, .keys = "", .directory = dir.path()});
  EXPECT_EQ(run.status, 0) << run.standardOutput << run.standardError;
  return std::regex_replace(run.standardOutput, std::regex("\x1b\\[[0-9;]*m"), "");
}

struct Listed {
  int blocks;
  std::string name;
  std::string type;  // "prg", "seq", ...
  bool locked;
  bool operator==(const Listed&) const = default;
};

struct Listing {
  std::vector<Listed> files;
  int blocksFree = -1;
  // Each track's row of the block map: '.' free, a letter a file's sector,
  // '#' used with no file to show for it (the BAM and directory on 18).
  std::vector<std::string> map;
};

Listing ReadListing(const std::string& text) {
  Listing listing;
  const std::regex file(R"re(^(\d+) +"([^"]*)" +(\w\w\w)(<?))re");
  const std::regex free(R"(^(\d+) blocks free\.)");
  const std::regex row(R"(^ +(\d+): (\S+))");
  std::smatch match;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = std::min(text.find('\n', from), text.size());
    const std::string line = text.substr(from, end - from);
    from = end + 1;
    if (std::regex_search(line, match, file)) {
      listing.files.push_back({std::stoi(match[1]), match[2], match[3], match[4] == "<"});
    } else if (std::regex_search(line, match, free)) {
      listing.blocksFree = std::stoi(match[1]);
    } else if (std::regex_search(line, match, row) &&
               std::stoul(match[1]) == listing.map.size() + 1) {
      listing.map.push_back(match[2]);
    }
  }
  return listing;
}

Listed AsListed(const DirectoryEntry& entry) {
  std::string type(FileTypeText(entry.Type()));
  for (char& c : type) c = static_cast<char>(c + 0x20);
  return {entry.blocks, c64::d64::NameAsListed(entry.name), type, (entry.typeByte & 0x40) != 0};
}

// An image cc1541 writes, with a locked file, a DEL entry, a SEQ file and
// shifted letters, reads with the same files and the same free blocks.
TEST(Cc1541, ItsImagesReadTheSame) {
  ScratchDir dir;
  const std::vector<std::string> contents = {Pattern(0x801, 1), Pattern(1, 2), Pattern(254, 3),
                                             Pattern(30000, 4), Pattern(255, 5)};
  for (size_t i = 0; i < contents.size(); ++i) dir.Write("f" + std::to_string(i), contents[i]);
  Cc1541(dir, {"-n",  "test disk", "-i", "7x", "-f",   "program", "-w",  "f0", "-f", "#c1#c2c",
               "-P",  "-w",        "f1", "-f", "data", "-T",      "SEQ", "-w", "f2", "-f",
               "big", "-w",        "f3", "-f", "gone", "-T",      "DEL", "-w", "f4", "made.d64"});
  const Listing theirs = ReadListing(Cc1541(dir, {"made.d64"}));

  const std::string image = dir.Read("made.d64");
  const c64::d64::Directory directory = c64::d64::ReadDirectory(image);
  ASSERT_EQ(directory.fault, c64::d64::ImageFault{});
  EXPECT_TRUE(c64::d64::IsImage(image));
  EXPECT_EQ(directory.diskName, "TEST DISK");  // cc1541 stores lower case as 0x41-0x5A
  EXPECT_EQ(static_cast<int>(directory.blocksFree), theirs.blocksFree);
  ASSERT_EQ(directory.entries.size(), contents.size());
  std::vector<Listed> ours;
  for (size_t i = 0; i < contents.size(); ++i) {
    const c64::d64::FileContents file = c64::d64::ReadFile(image, directory.entries[i]);
    EXPECT_EQ(file.fault, c64::d64::ImageFault{});
    EXPECT_EQ(file.bytes, contents[i]) << i;
    ours.push_back(AsListed(directory.entries[i]));
  }
  EXPECT_EQ(ours, theirs.files);
  EXPECT_EQ(ours[1], (Listed{1, "ABc", "prg", true}));
}

// Images as collections hold them: an entry of directory art (no file, track
// 0) is a NOTE and the run goes on; a file that cc1541 put on the free
// sectors of track 18 is a file like any other.
TEST(Cc1541, BaslistListsDirectoryArtAndTrack18Files) {
  ScratchDir dir;
  const std::string program("\x01\x08\x0b\x08\x0a\x00\x99\x22\x48\x49\x22\x00\x00\x00", 14);
  dir.Write("hi.prg", program);
  dir.Write("big.prg", program + Pattern(5000, 7));
  Cc1541(dir, {"-n", "art", "-f", "hi", "-w", "hi.prg", "-f", "----------------", "-L", "-t", "-r",
               "18", "-f", "big", "-w", "big.prg", "art.d64"});
  const std::string image = dir.Read("art.d64");
  const c64::d64::Directory directory = c64::d64::ReadDirectory(image);
  ASSERT_EQ(directory.entries.size(), 3u);
  EXPECT_EQ(directory.entries[1].start, (c64::d64::Place{0, 0}));
  EXPECT_EQ(directory.entries[2].start.track, 18);  // on the directory's track
  EXPECT_EQ(c64::d64::ReadFile(image, directory.entries[2]).bytes, program + Pattern(5000, 7));

  const testing_support::Finished run =
      testing_support::RunWithoutTerminal({{BASLIST_PATH, "art.d64"}, "", dir.path()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_NE(run.standardError.find("NOTE: \"----------------\" is an empty entry: not listed.\r\n"),
            std::string::npos)
      << run.standardError;
  EXPECT_NE(run.standardError.find("NOTE: 5000 bytes after the end of the program are not in "
                                   "big.txt.\r\n"),
            std::string::npos)
      << run.standardError;
  EXPECT_EQ(dir.Read("hi.txt"), "10 print \"hi\"\r\n");
  EXPECT_EQ(dir.Read("big.txt"), "10 print \"hi\"\r\n");
}

// An image our writer makes, a file replaced in it: cc1541 lists the same
// files, the BAM holds exactly the files' sectors, and cc1541 can fill the
// rest of the disk without touching a byte of ours.
TEST(Cc1541, OurImagesReadTheSame) {
  ScratchDir dir;
  std::string image = c64::d64::FormatImage(c64::d64::NameOnDisk("ours"), "00");
  const std::vector<std::pair<std::string, std::string>> files = {
      {"hello", Pattern(3000, 1)}, {"empty", ""}, {"big", Pattern(60000, 2)}, {"hello", "new"}};
  for (const auto& [name, bytes] : files) {
    const c64::d64::PutResult put = c64::d64::PutFile(image, c64::d64::NameOnDisk(name), bytes);
    ASSERT_EQ(put.outcome, c64::d64::PutResult::Outcome::Written);
    image = put.image;
  }
  dir.Write("ours.d64", image);

  const Listing theirs = ReadListing(Cc1541(dir, {"-v", "ours.d64"}));
  const int used = 1 + 1 + 237;
  EXPECT_EQ(theirs.files, (std::vector<Listed>{
                              {1, "hello", "prg", false},
                              {1, "empty", "prg", false},
                              {237, "big", "prg", false},
                          }));
  EXPECT_EQ(theirs.blocksFree, 664 - used);
  EXPECT_EQ(static_cast<int>(c64::d64::ReadDirectory(image).blocksFree), theirs.blocksFree);
  ASSERT_EQ(theirs.map.size(), 35u);
  int fileSectors = 0;
  for (size_t track = 1; track <= 35; ++track) {
    const std::string& row = theirs.map[track - 1];
    EXPECT_EQ(row.size(), c64::d64::SectorsOnTrack(static_cast<uint32_t>(track))) << track;
    if (track == 18) {
      EXPECT_EQ(row.substr(0, 2), "##");
      continue;
    }
    EXPECT_EQ(row.find('#'), std::string::npos) << "track " << track << ": " << row;
    for (const char cell : row) fileSectors += cell == '.' ? 0 : 1;
  }
  EXPECT_EQ(fileSectors, used);

  dir.Write("rest", Pattern(254 * static_cast<size_t>(664 - used), 9));
  const Listing filled = ReadListing(Cc1541(dir, {"-f", "rest", "-w", "rest", "ours.d64"}));
  EXPECT_EQ(filled.blocksFree, 0);
  const std::string after = dir.Read("ours.d64");
  const c64::d64::Directory directory = c64::d64::ReadDirectory(after);
  ASSERT_EQ(directory.entries.size(), 4u);
  EXPECT_EQ(c64::d64::ReadFile(after, directory.entries[0]).bytes, "new");
  EXPECT_EQ(c64::d64::ReadFile(after, directory.entries[1]).bytes, "");
  EXPECT_EQ(c64::d64::ReadFile(after, directory.entries[2]).bytes, Pattern(60000, 2));
  EXPECT_EQ(c64::d64::ReadFile(after, directory.entries[3]).bytes,
            Pattern(254 * static_cast<size_t>(664 - used), 9));
}

}  // namespace
