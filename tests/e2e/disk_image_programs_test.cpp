// Both programs on 1541 disk images, run without a terminal: BasList lists
// every program on an image, BASPACK puts its program onto one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/d64/disk_image.h"
#include "tests/support/container_fixtures.h"
#include "tests/support/program_texts.h"
#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace d64 = c64::d64;
using testing_support::Finished;
using testing_support::kBaslistBanner;
using testing_support::kBaspackBanner;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;

// Without a terminal, one figure line for each file, when it is converted.
const std::string kPackFigures = "\r\n\r\nconverting file: 100%\r\n";
const std::string kSampleFigures = "\r\nconverting file: 100%\r\n";

// 10 print "{clr}" and its listings with and without names.
const std::string kClearProgram("\x01\x08\x0b\x08\x0a\x00\x99\x22\x93\x22\x00\x00\x00", 13);

Finished Program(const char* program, const ScratchDir& dir, std::vector<std::string> arguments,
                 const std::string& keys = "") {
  arguments.insert(arguments.begin(), program);
  return RunWithoutTerminal({arguments, keys, dir.path()});
}

std::string Put(std::string image, std::string_view name, std::string_view bytes,
                int typeByte = d64::kClosedPrg) {
  const d64::PutResult put = d64::PutFile(image, name, bytes);
  EXPECT_EQ(put.outcome, d64::PutResult::Outcome::Written);
  image = put.image;
  image[d64::FindEntry(d64::ReadDirectory(image), name)->offset + d64::EntryLayout::kType] =
      static_cast<char>(typeByte);
  return image;
}

// A disk as real ones are: two programs of one name, a locked one with
// shifted letters, machine code, data, a DEL entry.
std::string MixedImage() {
  std::string image = d64::FormatImage("GAMES", "00");
  image = Put(image, "HELLO", kSampleProgram);
  image = Put(image, "\xC8\xC5LLO W", kSampleProgram + "machine code after the end");
  image = Put(image, "LOADER", std::string("\x00\xC0\xA9\x00", 4));
  image = Put(image, "SCORES", "data", 0x81);
  image = Put(image, "----", "", 0x80);
  image = Put(image, "hello", kClearProgram, 0xC2);  // locked
  return image;
}

TEST(DiskImages, BaslistListsEveryProgramIntoItsOwnListing) {
  ScratchDir dir;
  dir.Write("games.bin", MixedImage());  // an image by its content, whatever its name
  const Finished run = Program(BASLIST_PATH, dir, {"games.bin"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  // The figure counts the file's bytes, the machine code after the program too.
  EXPECT_EQ(run.standardError, kBaslistBanner + kSampleFigures +
                                   "\r\nconverting file: 100%\r\n"
                                   "NOTE: 26 bytes after the end of the program are not in "
                                   "HEllo_w.txt.\r\n"
                                   "NOTE: \"loader\" is stored for $C000: not listed.\r\n"
                                   "NOTE: \"scores\" is a SEQ file: not listed.\r\n"
                                   "NOTE: \"----\" is a DEL file: not listed.\r\n"
                                   "\r\nconverting file: 100%\r\n");
  EXPECT_EQ(dir.Read("hello.txt"), kSampleListing);
  EXPECT_EQ(dir.Read("HEllo_w.txt"), kSampleListing);
  EXPECT_EQ(dir.Read("hello_2.txt"), "10 print \"\x93\"\r\n");
  EXPECT_EQ(dir.Snapshot().size(), 4u);

  ScratchDir named;
  named.Write("games.d64", MixedImage());
  const Finished withNames = Program(BASLIST_PATH, named, {"-c", "games.d64"});
  EXPECT_EQ(withNames.status, 0);
  EXPECT_EQ(named.Read("hello_2.txt"), "10 print \"{clr}\"\r\n");

  // -k as for one program: the same listing, and the same table of codes.
  for (const std::string algorithm : {"64er", "ahoy1"}) {
    ScratchDir single;
    single.Write("hello.prg", kSampleProgram);
    ASSERT_EQ(Program(BASLIST_PATH, single, {"-k", algorithm, "hello.prg"}).status, 0);
    ScratchDir onImage;
    onImage.Write("games.d64", Put(d64::FormatImage("T", "00"), "HELLO", kSampleProgram));
    ASSERT_EQ(Program(BASLIST_PATH, onImage, {"-k", algorithm, "games.d64"}).status, 0);
    EXPECT_EQ(onImage.Read("hello.txt"), single.Read("hello.txt")) << algorithm;
    EXPECT_EQ(onImage.Exists("hello.ref"), algorithm == "ahoy1");
    if (algorithm == "ahoy1") {
      EXPECT_EQ(onImage.Read("hello.ref"), single.Read("hello.ref"));
    }
  }

  // Machine code after the end gets the NOTE a single program file gets.
  ScratchDir single;
  single.Write("sys.prg", kSampleProgram + std::string(300, '\x60'));
  const Finished alone = Program(BASLIST_PATH, single, {"sys.prg"});
  ScratchDir onImage;
  onImage.Write("sys.d64", Put(d64::FormatImage("T", "00"), "SYS", single.Read("sys.prg")));
  const Finished fromImage = Program(BASLIST_PATH, onImage, {"sys.d64"});
  const std::string note = "NOTE: 300 bytes after the end of the program are not in sys.txt.\r\n";
  EXPECT_TRUE(alone.standardError.ends_with(note)) << alone.standardError;
  EXPECT_TRUE(fromImage.standardError.ends_with(note)) << fromImage.standardError;
  EXPECT_EQ(onImage.Read("sys.txt"), single.Read("sys.txt"));

  // A program file of an image's size is still a program file.
  ScratchDir plain;
  plain.Write("big.prg", kSampleProgram + std::string(174848 - kSampleProgram.size(), '\0'));
  EXPECT_EQ(Program(BASLIST_PATH, plain, {"big.prg"}).status, 0);
  EXPECT_EQ(plain.Read("big.txt"), kSampleListing);
}

// On a terminal each program has its figure on a row of its own: the first
// on the banner's closing row, one whose listing was asked about over its
// question, the others below the lines before them.
TEST(DiskImages, BaslistInTerminalShowsOneFigureEach) {
  ScratchDir dir;
  dir.Write("games.d64", MixedImage());
  dir.Write("HEllo_w.txt", "mine");
  testing_support::TmuxPane pane(dir.path(),
                                 testing_support::ShellQuoted(BASLIST_PATH) + " games.d64");
  ASSERT_TRUE(pane.WaitForText("(y/n)?"));
  pane.Type("y");
  ASSERT_EQ(pane.WaitForExit(), 0);
  const std::vector<std::string> screen = pane.Screen();
  EXPECT_EQ(std::vector<std::string>(screen.begin() + 4, screen.begin() + 12),
            (std::vector<std::string>{
                "converting file: 100%",
                "converting file: 100%",
                "NOTE: 26 bytes after the end of the program are not in HEllo_w.txt.",
                "NOTE: \"loader\" is stored for $C000: not listed.",
                "NOTE: \"scores\" is a SEQ file: not listed.",
                "NOTE: \"----\" is a DEL file: not listed.",
                "converting file: 100%",
                "",
            }));
  EXPECT_EQ(dir.Read("HEllo_w.txt"), kSampleListing);
}

// Each listing is asked about as a single one is; a no keeps that one alone.
TEST(DiskImages, BaslistAsksForEachExistingListing) {
  ScratchDir dir;
  dir.Write("games.d64", MixedImage());
  dir.Write("hello.txt", "mine");
  dir.Write("HEllo_w.txt", "mine too");
  const Finished run = Program(BASLIST_PATH, dir, {"games.d64"}, "ny");
  EXPECT_EQ(run.status, 1);  // one listing declined, the others written
  EXPECT_EQ(dir.Read("hello.txt"), "mine");
  EXPECT_EQ(dir.Read("HEllo_w.txt"), kSampleListing);
  EXPECT_NE(run.standardError.find("File `hello.txt` exists. Shall it be overwritten (y/n)?"),
            std::string::npos);
  EXPECT_EQ(dir.Read("hello_2.txt"), "10 print \"\x93\"\r\n");
}

// A broken directory is named and nothing is written; a program whose chain
// breaks is listed up to the fault, the others in full, and the run ends
// normally, with the status of a run that did part of its work.
TEST(DiskImages, BaslistOnBrokenImages) {
  ScratchDir dir;
  std::string loop = MixedImage();
  loop[d64::SectorOffset(18, 1)] = 18;
  loop[d64::SectorOffset(18, 1) + 1] = 1;
  dir.Write("loop.d64", loop);
  const Finished broken = Program(BASLIST_PATH, dir, {"loop.d64"});
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.standardError,
            kBaslistBanner +
                "\aERROR: File `loop.d64` is no disk image that can be read: the directory has no "
                "end: track 18 sector 1 links back to track 18 sector 1!\r\n");
  EXPECT_EQ(dir.Snapshot().size(), 1u);

  std::string image = d64::FormatImage("T", "00");
  std::string program = kSampleProgram.substr(0, 2);
  for (int line = 0; line < 100; ++line) {  // a hundred lines: 4 sectors
    const uint16_t next = static_cast<uint16_t>(0x0801 + 10 * (line + 1));
    program += std::string{static_cast<char>(next & 0xFF),
                           static_cast<char>(next >> 8),
                           static_cast<char>(line),
                           '\0',
                           '\x99',
                           '"',
                           'H',
                           'I',
                           '"',
                           '\0'};
  }
  program += std::string(2, '\0');
  image = Put(image, "LONG", program);
  image = Put(image, "HELLO", kSampleProgram);
  image = Put(image, "GONE", kSampleProgram);
  image[d64::FindEntry(d64::ReadDirectory(image), "GONE")->offset + d64::EntryLayout::kStart] = 50;
  const d64::Place second = {17, 10};
  image[d64::SectorOffset(second.track, second.sector)] = 99;  // off the image
  dir.Write("cut.d64", image);
  const Finished cut = Program(BASLIST_PATH, dir, {"cut.d64"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.standardOutput, "");
  EXPECT_NE(cut.standardError.find("NOTE: \"long\" is cut short (track 17 sector 10 links to "
                                   "track 99, off the image): listed up to there.\r\n"),
            std::string::npos);
  EXPECT_NE(cut.standardError.find("NOTE: \"gone\" is cut short (the directory entry links to "
                                   "track 50, off the image): not listed.\r\n"),
            std::string::npos);
  EXPECT_EQ(dir.Read("hello.txt"), kSampleListing);
  std::string listed;
  for (int line = 0; line < 50; ++line) listed += std::to_string(line) + " print \"hi\"\r\n";
  EXPECT_EQ(dir.Read("long.txt"), listed);  // the lines of the first two sectors
}

// A chain that runs into the BAM or the directory is a fault of its file:
// the file is listed up to there, never a byte of track 18's sectors.
TEST(DiskImages, BaslistNeverListsTheBamOrTheDirectoryAsAProgram) {
  std::string program = kSampleProgram.substr(0, 2);
  for (int line = 0; line < 50; ++line) {  // two sectors
    const uint16_t next = static_cast<uint16_t>(0x0801 + 10 * (line + 1));
    program += std::string{static_cast<char>(next & 0xFF),
                           static_cast<char>(next >> 8),
                           static_cast<char>(line),
                           '\0',
                           '\x99',
                           '"',
                           'H',
                           'I',
                           '"',
                           '\0'};
  }
  program += std::string(2, '\0');
  std::string firstSector;
  for (int line = 0; line < 25; ++line) firstSector += std::to_string(line) + " print \"hi\"\r\n";
  const std::pair<int, std::string> cases[] = {
      {0, "track 17 sector 0 links to track 18 sector 0, into the BAM"},
      {1, "track 17 sector 0 links to track 18 sector 1, into the directory"},
  };
  for (const auto& [sector, fault] : cases) {
    ScratchDir dir;
    std::string image = Put(d64::FormatImage("T", "00"), "LONG", program);
    image[d64::SectorOffset(17, 0)] = 18;
    image[d64::SectorOffset(17, 0) + 1] = static_cast<char>(sector);
    dir.Write("t.d64", image);
    const Finished run = Program(BASLIST_PATH, dir, {"t.d64"});
    EXPECT_EQ(run.status, 1);  // a file of the image not listed whole
    EXPECT_NE(run.standardError.find("NOTE: \"long\" is cut short (" + fault +
                                     "): listed up to there.\r\n"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(dir.Read("long.txt"), firstSector);
  }
}

// A directory whose sector links to the BAM's is broken: both programs name
// the fault, nothing is written, and the image keeps every byte.
TEST(DiskImages, ADirectoryThatLinksIntoTheBamIsRefused) {
  std::string full = d64::FormatImage("T", "00");
  for (int i = 0; i < 8; ++i) full = Put(full, "P" + std::to_string(i), kSampleProgram);
  full[d64::SectorOffset(18, 1)] = 18;
  full[d64::SectorOffset(18, 1) + 1] = 0;
  const std::string fault =
      "` is no disk image that can be read: the directory at track 18 sector 1 links to track 18 "
      "sector 0, the BAM!\r\n";
  // The BAM's own link to the directory as the format has it, and one that
  // ends there (the directory starts at 18/1 whatever it says).
  for (const std::string& bamLink : {std::string("\x12\x01"), std::string("\x00\xFF", 2)}) {
    const std::string image = std::string(full).replace(d64::SectorOffset(18, 0), 2, bamLink);
    ScratchDir dir;
    dir.Write("t.d64", image);
    const Finished listed = Program(BASLIST_PATH, dir, {"t.d64"});
    EXPECT_EQ(listed.standardError, kBaslistBanner + "\aERROR: File `t.d64" + fault);
    EXPECT_EQ(dir.Snapshot().size(), 1u);

    dir.Write("demo.txt", kSampleListing);
    const Finished packed = Program(BASPACK_PATH, dir, {"-d", "t.d64", "demo.txt"});
    EXPECT_EQ(packed.standardError, kBaspackBanner + "\aERROR: File `t.d64" + fault);
    EXPECT_EQ(dir.Read("t.d64"), image);
    EXPECT_EQ(dir.Snapshot().size(), 2u);
  }
}

// An image through a pipe or a FIFO is read as an image by its content; any
// other stream is a program file as before, its bytes all there.
TEST(DiskImages, BaslistReadsAnImageThroughAPipe) {
  ScratchDir files;
  files.Write("games.d64", MixedImage());
  const Finished fromFile = Program(BASLIST_PATH, files, {"games.d64"});
  ASSERT_EQ(fromFile.status, 0);
  for (const std::string command :
       {"cat games.d64 | exec \"$0\" /dev/stdin", "exec \"$0\" <(cat games.d64)"}) {
    ScratchDir dir;
    dir.Write("games.d64", MixedImage());
    const Finished run =
        RunWithoutTerminal({{"/bin/bash", "-c", command, BASLIST_PATH}, "", dir.path()});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_EQ(run.standardError, fromFile.standardError) << command;
    EXPECT_EQ(dir.Snapshot(), files.Snapshot()) << command;
  }

  const std::string notAnImage = kSampleProgram + std::string(174848 - kSampleProgram.size(), 'x');
  struct Case {
    std::string bytes;
    std::string note;
  };
  const Case streams[] = {
      {kSampleProgram, ""},
      {notAnImage, "NOTE: 174826 bytes after the end of the program are not in stdin.txt.\r\n"},
      {kSampleProgram + std::string(300000, '\x60'),
       "NOTE: 300000 bytes after the end of the program are not in stdin.txt.\r\n"},
  };
  for (const Case& c : streams) {
    ScratchDir dir;
    dir.Write("p.prg", c.bytes);
    const Finished run = RunWithoutTerminal(
        {{"/bin/bash", "-c", "cat p.prg | exec \"$0\" /dev/stdin", BASLIST_PATH}, "", dir.path()});
    EXPECT_EQ(run.status, 0) << c.bytes.size();
    EXPECT_TRUE(run.standardError.ends_with("converting file: 100%\r\n" + c.note))
        << run.standardError;
    EXPECT_EQ(dir.Read("stdin.txt"), kSampleListing) << c.bytes.size();
  }

  // Only so much of a stream is kept to tell an image: memory stays bounded.
  ScratchDir dir;
  dir.Write("p.prg", kSampleProgram);
  const Finished small = Program(BASLIST_PATH, dir, {"p.prg"});
  const Finished endless = RunWithoutTerminal(
      {{"/bin/bash", "-c", "{ cat p.prg; head -c 67108864 /dev/zero; } | exec \"$0\" /dev/stdin",
        BASLIST_PATH},
       "",
       dir.path()});
  EXPECT_EQ(endless.status, 0);
  EXPECT_TRUE(endless.standardError.ends_with(
      "NOTE: 67108864 bytes after the end of the program are not in stdin.txt.\r\n"));
  EXPECT_LT(endless.peakMemoryKilobytes - small.peakMemoryKilobytes, 16 * 1024);
}

std::string FileOn(const std::string& image, std::string_view name) {
  const d64::Directory directory = d64::ReadDirectory(image);
  EXPECT_EQ(directory.fault, d64::ImageFault{});
  const std::optional<d64::DirectoryEntry> entry = d64::FindEntry(directory, name);
  if (!entry) return "(no file " + std::string(name) + ")";
  EXPECT_EQ(entry->typeByte, d64::kClosedPrg);
  const d64::FileContents file = d64::ReadFile(image, *entry);
  EXPECT_EQ(file.fault, d64::ImageFault{});
  return file.bytes;
}

TEST(DiskImages, BaspackMakesAMissingImage) {
  ScratchDir dir;
  dir.Write("Hello.txt", kSampleListing);
  const Finished run = Program(BASPACK_PATH, dir, {"-d", "new.d64", "-o", "Hello.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardError, kBaspackBanner + kPackFigures);
  EXPECT_EQ(dir.Read("Hello.bas"), kSampleProgram);
  const std::string image = dir.Read("new.d64");
  EXPECT_EQ(image.size(), 174848u);
  const d64::Directory directory = d64::ReadDirectory(image);
  EXPECT_EQ(directory.diskName, "HELLO");
  EXPECT_EQ(directory.diskId, "00");
  EXPECT_EQ(directory.blocksFree, 663u);
  EXPECT_EQ(directory.entries.size(), 1u);
  EXPECT_EQ(FileOn(image, "HELLO"), kSampleProgram);
  EXPECT_EQ(dir.Snapshot().size(), 4u);  // the listing, its program, NAME.out, the image
}

// A file of the name on the image draws the question: no leaves the image as
// it was, yes replaces the file; the other files keep every byte.
TEST(DiskImages, BaspackAsksBeforeReplacingAFileOnTheImage) {
  const std::string before = Put(MixedImage(), "DEMO", "old bytes");
  for (const std::string keys : {"n", "y"}) {
    ScratchDir dir;
    dir.Write("demo.txt", kSampleListing);
    dir.Write("games.d64", before);
    const Finished run = Program(BASPACK_PATH, dir, {"-d", "games.d64", "demo.txt"}, keys);
    EXPECT_EQ(run.status, keys == "n" ? 1 : 0);  // a no: the image is not written
    EXPECT_EQ(run.standardError,
              kBaspackBanner +
                  "File `DEMO` exists on `games.d64`. Shall it be overwritten (y/n)?\r\n" +
                  kPackFigures);
    EXPECT_EQ(dir.Read("demo.bas"), kSampleProgram);
    const std::string after = dir.Read("games.d64");
    if (keys == "n") {
      EXPECT_EQ(after, before);
      continue;
    }
    EXPECT_EQ(FileOn(after, "DEMO"), kSampleProgram);
    EXPECT_EQ(d64::ReadDirectory(after).entries.size(), d64::ReadDirectory(before).entries.size());
    EXPECT_EQ(FileOn(after, "HELLO"), kSampleProgram);
    EXPECT_EQ(d64::ReadFile(after, *d64::FindEntry(d64::ReadDirectory(after), "SCORES")).bytes,
              "data");
  }
}

TEST(DiskImages, BaspackOnAFullOrBrokenImageLeavesItAlone) {
  ScratchDir dir;
  std::string listing;
  for (int line = 1; line <= 40; ++line) listing += std::to_string(line) + " print \"hi\"\r\n";
  dir.Write("big.txt", listing);  // 322 bytes: two blocks
  const std::string full =
      Put(d64::FormatImage("FULL", "00"), "FILLER", std::string(254 * 663, 'x'));
  dir.Write("full.d64", full);
  const Finished run = Program(BASPACK_PATH, dir, {"-d", "full.d64", "big.txt"});
  EXPECT_EQ(run.status, 1);  // the program written, the image not
  EXPECT_NE(run.standardError.find("\aERROR: `full.d64` has 1 blocks free; BIG needs 2!\r\n"),
            std::string::npos)
      << run.standardError;
  EXPECT_EQ(dir.Read("full.d64"), full);
  EXPECT_TRUE(dir.Exists("big.bas"));
  EXPECT_EQ(dir.Snapshot().size(), 3u);

  // The image may not be the input, nor an output of the same run.
  const std::pair<std::string, std::string> refusals[] = {
      {"big.txt", "` is the input file itself!"},
      {"./BIG.bas", "` is the same file as `big.bas`!"},
  };
  for (const auto& [image, message] : refusals) {
    ScratchDir other;
    other.Write("big.txt", listing);
    const Finished refused = Program(BASPACK_PATH, other, {"-d", image, "big.txt"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.standardError, kBaspackBanner + "\aERROR: File `" + image + message + "\r\n");
    EXPECT_EQ(other.Snapshot().size(), 1u) << image;
  }

  const std::pair<std::string, std::string> broken[] = {
      {full + "x", "its size is none of a disk image's (.d64, .d71, .d81)"},
      {std::string(full).replace(d64::SectorOffset(18, 1), 2, std::string("\x13\x00", 2)),
       "the directory at track 18 sector 1 links to track 19, off the directory's track"},
  };
  for (const auto& [image, fault] : broken) {
    ScratchDir other;
    other.Write("big.txt", listing);
    other.Write("bad.d64", image);
    const Finished refused = Program(BASPACK_PATH, other, {"-d", "bad.d64", "big.txt"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.standardError,
              kBaspackBanner +
                  "\aERROR: File `bad.d64` is no disk image that can be read: " + fault + "!\r\n");
    EXPECT_EQ(other.Read("bad.d64"), image);
    EXPECT_EQ(other.Snapshot().size(), 2u);  // nothing written
  }
}

// The 1571's and the 1581's images as a .d64: made by -d when missing,
// written onto again, every program on them listed; a full one left as it
// was; a broken chain named. Each image checked by the test's own reader.
TEST(DiskImages, D71AndD81BothWays) {
  for (const std::string image : {"disk.d71", "disk.D81"}) {
    SCOPED_TRACE(image);
    ScratchDir dir;
    dir.Write("hello.txt", kSampleListing);
    dir.Write("bye.txt", "10 print \"bye\"\r\n");
    EXPECT_EQ(Program(BASPACK_PATH, dir, {"-d", image, "hello.txt"}).status, 0);
    EXPECT_EQ(Program(BASPACK_PATH, dir, {"-d", image, "bye.txt"}).status, 0);
    const testing_support::ImageSeen seen =
        testing_support::ReadImageIndependently(dir.Read(image));
    EXPECT_EQ(seen.faults, std::vector<std::string>{});
    EXPECT_EQ(seen.diskName, "HELLO");
    ASSERT_EQ(seen.files.size(), 2u);
    EXPECT_EQ(seen.files[0], std::pair(std::string("HELLO"), kSampleProgram));
    EXPECT_EQ(seen.files[1], std::pair(std::string("BYE"), dir.Read("bye.bas")));
    EXPECT_EQ(dir.Read(image).size(), image == "disk.d71" ? 349696u : 819200u);

    ScratchDir listed;
    listed.Write("in.img", dir.Read(image));
    const Finished run = Program(BASLIST_PATH, listed, {"in.img"});
    EXPECT_EQ(run.status, 0) << run.standardError;
    EXPECT_EQ(listed.Read("hello.txt"), kSampleListing);
    EXPECT_EQ(listed.Read("bye.txt"), "10 print \"bye\"\r\n");

    // Full: the image as it was, the program written.
    const d64::DiskFormat& format = d64::FormatOfName(image);
    const unsigned free = d64::ReadDirectory(d64::FormatImage("F", "00", format)).blocksFree;
    const std::string full =
        Put(d64::FormatImage("FULL", "00", format), "FILLER", std::string(254 * free, 'x'));
    ScratchDir onFull;
    onFull.Write("hello.txt", kSampleListing);
    onFull.Write(image, full);
    const Finished refused = Program(BASPACK_PATH, onFull, {"-d", image, "hello.txt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.standardError.find("has 0 blocks free; HELLO needs 1!"), std::string::npos);
    EXPECT_EQ(onFull.Read(image), full);

    // A file that starts off the image: named, not listed.
    std::string broken = dir.Read(image);
    broken[d64::ReadDirectory(broken).entries[0].offset + d64::EntryLayout::kStart] = 99;
    ScratchDir brokenDir;
    brokenDir.Write("in.img", broken);
    const Finished cut = Program(BASLIST_PATH, brokenDir, {"in.img"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.standardError.find("NOTE: \"hello\" is cut short (the directory entry links to "
                                     "track 99, off the image): not listed."),
              std::string::npos)
        << cut.standardError;
  }
}

}  // namespace
