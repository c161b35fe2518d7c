// Nothing lost, nothing leaked: every output is complete or untouched
// whatever ends a run (full disks, failed creates, Ctrl-C, fatal signals, two
// runs at once), closed standard streams and FIFOs are handled, memory stays
// bounded, and the terminal is always given back. Each case compares every
// file of the folder before and after the run, so a temporary left behind
// fails it too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/d64/disk_image.h"
#include "tests/support/run_program.h"
#include "tests/support/samples.h"
#include "tests/support/scratch_dir.h"

namespace {

using testing_support::ExpectStop;
using testing_support::FileEntry;
using testing_support::Finished;
using testing_support::FolderEntry;
using testing_support::kSampleConverted;
using testing_support::kSampleListing;
using testing_support::kSampleProgram;
using testing_support::LinkEntry;
using testing_support::RunningProgram;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;
using testing_support::ShellQuoted;
using testing_support::TmuxPane;

using Snapshot = std::map<std::string, std::string>;
// What a run changes: an entry's new description, or nullopt when it goes.
using Changes = std::map<std::string, std::optional<std::string>>;

Snapshot Changed(Snapshot snapshot, const Changes& changes) {
  for (const auto& [name, entry] : changes) {
    if (entry) {
      snapshot[name] = *entry;
    } else {
      snapshot.erase(name);
    }
  }
  return snapshot;
}

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

// A listing of `lines` PRINT lines with long strings, marked with `mark` so
// that two of them pack into different programs.
std::string BigListing(char mark, int lines) {
  std::string listing;
  for (int number = 1; number <= lines; ++number) {
    listing += std::to_string(number) + " print \"" + std::string(60, mark) + "\"\r\n";
  }
  return listing;
}

// What BASPACK makes of a listing when nothing disturbs it.
std::string PackedAlone(const std::string& listing) {
  ScratchDir dir;
  dir.Write("alone.txt", listing);
  const Finished run = RunWithoutTerminal({{BASPACK_PATH, "alone.txt"}, "", dir.path()});
  EXPECT_EQ(run.status, 0);
  return dir.Read("alone.bas");
}

// A formatted disk image with one block free, made by the programs' own
// writer (checked against cc1541 in cc1541_test.cpp).
std::string NearlyFullImage() {
  const c64::d64::PutResult put =
      c64::d64::PutFile(c64::d64::FormatImage("FULL", "00"), "FILLER", std::string(254 * 663, 'x'));
  EXPECT_EQ(put.outcome, c64::d64::PutResult::Outcome::Written);
  return put.image;
}

// The writing end of a FIFO. Opened for a program that waits, it waits in
// turn until the program has opened the other end; opened ahead of the
// program, it is there before the program opens the FIFO.
class FifoWriter {
 public:
  enum class Opened { AfterTheReader, AheadOfTheReader };
  FifoWriter(const std::string& path, Opened when) {
    ::signal(SIGPIPE, SIG_IGN);  // a program that ended is a failed write here
    if (when == Opened::AheadOfTheReader) {
      // Never waits, and keeps the FIFO open; not inherited by the program.
      fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      if (fd_ < 0) throw std::runtime_error("cannot open " + path);
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
      if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) {
        throw std::runtime_error("no reader came to " + path);
      }
      Sleep(0.005);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  ~FifoWriter() { Close(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
      if (wrote <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(wrote));
    }
  }
  // Bytes written and not yet read from the FIFO.
  int Queued() const {
    int queued = 0;
    return ::ioctl(fd_, FIONREAD, &queued) == 0 ? queued : -1;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Waits until a file of the folder whose name starts with `prefix` holds at
// least `size` bytes: the program has written that much to the disk.
// Whether `count` files whose names start with `prefix` are in the folder
// within ten seconds: temporaries, which a run holds from the creation of its
// outputs until they are put in place, so that a run fed through a FIFO is
// known to be converting. (Without a terminal the figure comes only at the
// end.)
bool WaitForFilesOnDisk(const ScratchDir& dir, const std::string& prefix, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    size_t found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) ++found;
    }
    if (found >= count) return true;
    Sleep(0.005);
  }
  return false;
}

bool WaitForBytesOnDisk(const ScratchDir& dir, const std::string& prefix, uintmax_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::error_code ignored;
      if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
          entry.file_size(ignored) >= size && !ignored) {
        return true;
      }
    }
    Sleep(0.005);
  }
  return false;
}

enum class Streams { Open, AllClosed, InputClosed };

// `lines` numbered lines of one PRINT each, from line 1 on.
std::string ManyLines(int lines) {
  std::string listing;
  for (int number = 1; number <= lines; ++number) listing += std::to_string(number) + " ?\r\n";
  return listing;
}

// What 70,000 such lines give: the lines that fit, 6 bytes each from 0x0801,
// until the next would leave no room for the end marker below 0x10000.
std::string HugeProgram() {
  std::string program = "\x01\x08";
  uint32_t address = 0x0801;
  for (uint32_t number = 1; address + 6 + 2 <= 0x10000; ++number) {
    address += 6;
    program += {static_cast<char>(address & 0xFF),
                static_cast<char>(address >> 8),
                static_cast<char>(number & 0xFF),
                static_cast<char>(number >> 8),
                '\x99',
                '\0'};
  }
  return program + std::string(2, '\0');
}

struct FaultCase {
  const char* what = "";
  std::function<void(const ScratchDir&)> prepare{};
  std::vector<std::string> arguments{};  // the program first
  std::string keys{};
  std::string directory{};  // where the program runs, inside the folder
  Streams streams = Streams::Open;
  int status = 0;       // one above 2 is a stop with its message
  Changes changes{};    // every change to the folder; nothing else may differ
  std::string shows{};  // console text the run must show (on standard error)
  bool asNobody = false;
  // Why the case can only be made as root; without root it is skipped.
  const char* needsRoot = asNobody ? "only root can become another user" : nullptr;
  // Why the case cannot be made with the sanitizers' build, which skips it.
  const char* notWithSanitizers = nullptr;
  // What else the run must have done, beyond the folder's entries.
  std::function<void(const ScratchDir&)> alsoCheck{};
  // What makes the folder removable again, whatever the case found.
  std::function<void(const ScratchDir&)> cleanUp{};
};

// Sets or clears an inode flag (append-only, immutable) of `name`; false
// where this user or the file system cannot.
bool SetInodeFlag(const std::string& name, int flag, bool on) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | flag : flags & ~flag;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

void Link(const ScratchDir& dir, const std::string& target, const std::string& name) {
  ASSERT_EQ(::symlink(target.c_str(), dir.File(name).c_str()), 0) << name;
}

void Folder(const ScratchDir& dir, const std::string& name) {
  ASSERT_EQ(::mkdir(dir.File(name).c_str(), 0755), 0) << name;
}

// An access control list as the system keeps it (system.posix_acl_access):
// the owner, user 1234 and the mask read and write, the group read, others
// nothing.
std::string AclOfUser1234() {
  const uint16_t entries[][4] = {{0x01, 6, 0xFFFF, 0xFFFF},   // the owner (no id)
                                 {0x02, 6, 1234, 0},          // user 1234
                                 {0x04, 4, 0xFFFF, 0xFFFF},   // the group
                                 {0x10, 6, 0xFFFF, 0xFFFF},   // the mask
                                 {0x20, 0, 0xFFFF, 0xFFFF}};  // others
  std::string acl = testing_support::Bytes({2, 0, 0, 0});     // version 2, little-endian
  for (const auto& entry : entries) {
    for (const uint16_t half : entry)
      acl += {static_cast<char>(half & 0xFF), static_cast<char>(half >> 8)};
  }
  return acl;
}

// The extended attributes of a file, by name.
std::map<std::string, std::string> ExtendedAttributes(const std::string& file) {
  std::map<std::string, std::string> attributes;
  std::string names(4096, '\0');
  const ssize_t listed = ::listxattr(file.c_str(), names.data(), names.size());
  for (size_t start = 0; listed > 0 && start < static_cast<size_t>(listed);) {
    const std::string name = names.c_str() + start;
    start += name.size() + 1;
    std::string value(4096, '\0');
    const ssize_t got = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
    attributes[name] = value.substr(0, got > 0 ? static_cast<size_t>(got) : 0);
  }
  return attributes;
}

// A tmpfs of `options` mounted on the folder `name` for one case, which is
// skipped where no file system may be mounted (a container, say).
void Mount(const ScratchDir& dir, const std::string& name, const std::string& options) {
  Folder(dir, name);
  if (::mount("tmpfs", dir.File(name).c_str(), "tmpfs", 0, options.c_str()) != 0) {
    GTEST_SKIP() << "no tmpfs may be mounted here: " << std::strerror(errno);
  }
}

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.what;
}

std::vector<FaultCase> FaultCases() {
  const std::string cutProgram = kSampleProgram.substr(0, kSampleProgram.size() - 4);
  return {
      {.what = "every standard stream closed and no /dev/null to mend them: nothing opened",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("a.txt", kSampleListing);
             if (::system(
                     "/usr/bin/unshare -m /bin/sh -c 'mount -t tmpfs none /dev' 2>/dev/null") !=
                 0) {
               GTEST_SKIP() << "no mount namespace of its own may be made here";
             }
           },
       .arguments = {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                     std::string("mount -t tmpfs none /dev && exec ") + BASPACK_PATH +
                         " -o a.txt <&- >&- 2>&-"},
       .streams = Streams::AllClosed,
       .status = 162,
       .needsRoot = "only root may hide /dev in a mount namespace of its own"},
      {.what = "--version with standard output closed: the text went nowhere, 162",
       .prepare = [](const ScratchDir&) {},
       .arguments = {BASLIST_PATH, "--version"},
       .streams = Streams::AllClosed,
       .status = 162},
      {.what = "no inode left for a temporary: the stop 101, a full disk",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("i.txt", kSampleListing);
             Mount(d, "disk", "size=64k,nr_inodes=4");
             d.Write("disk/i.bas", "old program");
             for (int i = 0;
                  ::mknod(d.File("disk/" + std::to_string(i)).c_str(), S_IFREG | 0644, 0) == 0;)
               ++i;
           },
       .arguments = {BASPACK_PATH, "../i.txt"},
       .keys = "y",
       .directory = "disk",
       .status = 101,
       .needsRoot = "only root may mount a file system",
       .cleanUp = [](const ScratchDir& d) { ::umount2(d.File("disk").c_str(), MNT_DETACH); }},
      {.what = "the current folder removed before the outputs are made: the stop 3",
       .prepare = [](const ScratchDir& d) { d.Write("r.txt", kSampleListing); },
       .arguments = {"/bin/sh", "-c",
                     std::string("d=$(pwd) && mkdir w && cd w && rmdir ../w && exec ") +
                         BASPACK_PATH + " \"$d/r.txt\""},
       .status = 3},
      {.what = "a sticky folder, the listing another user's but writable: refused before "
               "anything is made",
       .prepare =
           [](const ScratchDir& d) {
             ::chmod(d.path().c_str(), 01777);  // only a file's owner may replace it
             d.Write("k.txt", kSampleListing);
             d.Write("k.out", "root's listing");
             ::chmod(d.File("k.txt").c_str(), 0644);
             ::chmod(d.File("k.out").c_str(), 0666);
           },
       .arguments = {BASPACK_PATH, "-o", "k.txt"},
       .keys = "yy",
       .status = 5,
       .asNobody = true},
      {.what = "a replaced file keeps its access control list and extended attributes",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("e.txt", kSampleListing);
             d.Write("e.bas", "old program");
             const std::string acl = AclOfUser1234();
             ASSERT_EQ(::setxattr(d.File("e.bas").c_str(), "system.posix_acl_access", acl.data(),
                                  acl.size(), 0),
                       0)
                 << "no access control lists here: " << std::strerror(errno);
             ASSERT_EQ(::setxattr(d.File("e.bas").c_str(), "user.origin", "typed in", 8, 0), 0)
                 << std::strerror(errno);
           },
       .arguments = {BASPACK_PATH, "e.txt"},
       .keys = "y",
       .changes = {{"e.bas", FileEntry(kSampleProgram, 0660)}},
       .alsoCheck =
           [](const ScratchDir& d) {
             EXPECT_EQ(
                 ExtendedAttributes(d.File("e.bas")),
                 (std::map<std::string, std::string>{{"system.posix_acl_access", AclOfUser1234()},
                                                     {"user.origin", "typed in"}}));
           }},
      {.what = "a folder's default access control list grants the replacement no more",
       .prepare =
           [](const ScratchDir& d) {
             Folder(d, "shared");
             d.Write("shared/g.txt", kSampleListing);
             d.Write("shared/g.bas", "old program");
             ::chmod(d.File("shared/g.bas").c_str(), 0640);
             // New files in the folder get user 1234 read and write.
             const std::string acl = AclOfUser1234();
             ASSERT_EQ(::setxattr(d.File("shared").c_str(), "system.posix_acl_default", acl.data(),
                                  acl.size(), 0),
                       0)
                 << std::strerror(errno);
           },
       .arguments = {BASPACK_PATH, "g.txt"},
       .keys = "y",
       .directory = "shared",
       .changes = {{"shared/g.bas", FileEntry(kSampleProgram, 0640)}},
       .alsoCheck =
           [](const ScratchDir& d) {
             EXPECT_EQ(ExtendedAttributes(d.File("shared/g.bas")),
                       (std::map<std::string, std::string>{}));
           }},
      {.what = "an extended attribute this user cannot give the replacement: nothing replaced",
       .prepare =
           [](const ScratchDir& d) {
             ::chmod(d.path().c_str(), 0777);
             d.Write("x.txt", kSampleListing);
             d.Write("x.bas", "old program");
             ::chmod(d.File("x.txt").c_str(), 0644);
             ::chmod(d.File("x.bas").c_str(), 0666);
             // Only an administrator may set an attribute of the security space.
             ASSERT_EQ(::setxattr(d.File("x.bas").c_str(), "security.baspack-test", "mark", 4, 0),
                       0)
                 << std::strerror(errno);
           },
       .arguments = {BASPACK_PATH, "x.txt"},
       .keys = "y",
       .status = 5,
       .asNobody = true},
      {.what = "started with every standard stream closed: console text goes nowhere",
       .prepare = [](const ScratchDir& d) { d.Write("a.txt", kSampleListing); },
       .arguments = {BASPACK_PATH, "-o", "a.txt"},
       .streams = Streams::AllClosed,
       .changes = {{"a.bas", FileEntry(kSampleProgram)}, {"a.out", FileEntry(kSampleConverted)}}},
      {.what = "started with standard input closed: the question is not answered from the input",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("yy.txt", "y\n10 print\n");
             d.Write("yy.bas", "old program");
           },
       .arguments = {BASPACK_PATH, "yy.txt"},
       .streams = Streams::InputClosed,
       .status = 2},
      {.what = "the second output cannot be created: the first stays as it was",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("dir.txt", kSampleListing);
             d.Write("dir.out", "old listing");
             Folder(d, "dir.bas");
           },
       .arguments = {BASPACK_PATH, "-o", "dir.txt"},
       .keys = "y",
       .status = 5},
      {.what = "a full device as the program file: the listing stays as it was",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("full.txt", kSampleListing);
             d.Write("full.out", "old listing");
             Link(d, "/dev/full", "full.bas");
           },
       .arguments = {BASPACK_PATH, "-o", "full.txt"},
       .keys = "yy",
       .status = 101},
      {.what = "a full device as the listing: the program file stays as it was",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("full.txt", kSampleListing);
             d.Write("full.bas", "old program");
             Link(d, "/dev/full", "full.out");
           },
       .arguments = {BASPACK_PATH, "-o", "full.txt"},
       .keys = "yy",
       .status = 101},
      {.what = "a dangling link is replaced where it stands, not followed out of the folder",
       .prepare =
           [](const ScratchDir& d) {
             Folder(d, "work");
             Folder(d, "elsewhere");
             d.Write("work/d.txt", kSampleListing);
             Link(d, "../elsewhere/created.prg", "work/d.bas");
           },
       .arguments = {BASPACK_PATH, "d.txt"},
       .directory = "work",
       .changes = {{"work/d.bas", FileEntry(kSampleProgram)}}},
      {.what = "a link through a file leads nowhere: replaced where it stands",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("t.txt", kSampleListing);
             d.Write("afile", "someone else's");
             Link(d, "afile/x", "t.bas");
           },
       .arguments = {BASPACK_PATH, "t.txt"},
       .changes = {{"t.bas", FileEntry(kSampleProgram)}}},
      {.what = "a link to itself leads nowhere: replaced where it stands",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("l.txt", kSampleListing);
             Link(d, "l.bas", "l.bas");
           },
       .arguments = {BASPACK_PATH, "l.txt"},
       .changes = {{"l.bas", FileEntry(kSampleProgram)}}},
      {.what = "a file-size limit is a full disk: the stop 101, the old program kept",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("big.txt", BigListing('a', 3000));
             d.Write("big.bas", "old program");
           },
       .arguments = {"/bin/sh", "-c",
                     std::string("ulimit -f 64; exec ") + BASPACK_PATH + " big.txt"},
       .keys = "y",
       .status = 101},
      {.what = "the program file cannot be renamed into a shared folder: the listing comes back",
       .prepare =
           [](const ScratchDir& d) {
             ::chmod(d.path().c_str(), 01777);  // only a file's owner may replace it
             d.Write("s.txt", kSampleListing);
             d.Write("s.bas", "root's program");
             d.Write("s.out", "old listing");
             ::chmod(d.File("s.txt").c_str(), 0644);
             ::chmod(d.File("s.bas").c_str(), 0666);
             ASSERT_EQ(::chown(d.File("s.out").c_str(), 65534, 65534), 0);
           },
       .arguments = {BASPACK_PATH, "-o", "s.txt"},
       .keys = "yy",
       .status = 5,
       .asNobody = true},
      {.what = "a link to a file: the file it leads to is replaced and keeps its permissions",
       .prepare =
           [](const ScratchDir& d) {
             Folder(d, "work");
             Folder(d, "elsewhere");
             d.Write("work/x.txt", kSampleListing);
             d.Write("elsewhere/real.bas", "old program");
             ::chmod(d.File("elsewhere/real.bas").c_str(), 0640);
             Link(d, "../elsewhere/real.bas", "work/x.bas");
           },
       .arguments = {BASPACK_PATH, "x.txt"},
       .keys = "y",
       .directory = "work",
       .changes = {{"elsewhere/real.bas", FileEntry(kSampleProgram, 0640)}}},
      {.what = "a replaced file keeps its permissions",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("m.prg", kSampleProgram);
             d.Write("m.txt", "old listing");
             ::chmod(d.File("m.txt").c_str(), 0604);
           },
       .arguments = {BASLIST_PATH, "m.prg"},
       .keys = "y",
       .changes = {{"m.txt", FileEntry(kSampleListing, 0604)}}},
      {.what = "a UTF-8 name is cut after whole characters",
       .prepare = [](const ScratchDir& d) { d.Write("Spiel_B\xc3\xa4r.prg", kSampleProgram); },
       .arguments = {BASLIST_PATH, "Spiel_B\xc3\xa4r.prg"},
       .changes = {{"Spiel_B\xc3\xa4.txt", FileEntry(kSampleListing)}}},
      {.what = "a folder name that is not UTF-8 does not decide how a UTF-8 name is cut",
       .prepare =
           [](const ScratchDir& d) {
             Folder(d, "\xff");
             d.Write("\xff/Spiel_B\xc3\xa4r.txt", kSampleListing);
           },
       .arguments = {BASPACK_PATH, "\xff/Spiel_B\xc3\xa4r.txt"},
       .changes = {{"Spiel_B\xc3\xa4.bas", FileEntry(kSampleProgram)}}},
      {.what = "nor does an extension that is not UTF-8",
       .prepare = [](const ScratchDir& d) { d.Write("Spiel_B\xc3\xa4r.\xfe", kSampleProgram); },
       .arguments = {BASLIST_PATH, "Spiel_B\xc3\xa4r.\xfe"},
       .changes = {{"Spiel_B\xc3\xa4.txt", FileEntry(kSampleListing)}}},
      {.what = "a cut program: the lines before the cut are listed, then the stop",
       .prepare =
           [cutProgram](const ScratchDir& d) {
             d.Write("cut.prg", cutProgram);
             d.Write("cut.txt", "old listing");
           },
       .arguments = {BASLIST_PATH, "cut.prg"},
       .keys = "y",
       .status = 100,
       .changes = {{"cut.txt", FileEntry("10 print \"hi\"\r\n")}}},
      {.what = "a cut in a line of over 1 MiB: only the lines before it are listed",
       .prepare =
           [&](const ScratchDir& d) {
             d.Write("long.prg", testing_support::Bytes({0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x99,
                                                         0x00, 0x10, 0x08, 0x14, 0x00}) +
                                     std::string(1100000, 'A'));
           },
       .arguments = {BASLIST_PATH, "long.prg"},
       .status = 100,
       .changes = {{"long.txt", FileEntry("10 print \r\n")}}},
      {.what = "an output this user may not write stays protected",
       .prepare =
           [](const ScratchDir& d) {
             ::chmod(d.path().c_str(), 0777);
             d.Write("ro.txt", kSampleListing);
             d.Write("ro.bas", "read only");
             ::chmod(d.File("ro.txt").c_str(), 0644);
             ::chmod(d.File("ro.bas").c_str(), 0444);
           },
       .arguments = {BASPACK_PATH, "ro.txt"},
       .keys = "y",
       .status = 5,
       .asNobody = true},
      {.what = "the listing is a link to the program file: refused before anything is written",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("one.txt", kSampleListing);
             d.Write("one.bas", "old program");
             Link(d, "one.bas", "one.out");
           },
       .arguments = {BASPACK_PATH, "-o", "one.txt"},
       .keys = "yy",
       .status = 2,
       .shows = "\aERROR: File `one.out` is the same file as `one.bas`!\r\n"},
      {.what = "both outputs are names of one file: refused before anything is written",
       .prepare =
           [](const ScratchDir& d) {
             Folder(d, "kept");
             d.Write("one.txt", kSampleListing);
             d.Write("kept/both", "old program");
             Link(d, "kept/both", "one.bas");
             ASSERT_EQ(::link(d.File("kept/both").c_str(), d.File("one.out").c_str()), 0);
           },
       .arguments = {BASPACK_PATH, "-o", "one.txt"},
       .keys = "yy",
       .status = 2,
       .shows = "\aERROR: File `one.out` is the same file as `one.bas`!\r\n"},
      {.what = "answers piped in as lines: each line answers one question",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("y.txt", kSampleListing);
             d.Write("y.bas", "old program");
             d.Write("y.out", "old listing");
           },
       .arguments = {BASPACK_PATH, "-o", "y.txt"},
       .keys = "y\ny\n",
       .changes = {{"y.bas", FileEntry(kSampleProgram)}, {"y.out", FileEntry(kSampleConverted)}}},
      {.what = "answers piped in with CR LF, more than asked for (yes |)",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("y.txt", kSampleListing);
             d.Write("y.bas", "old program");
             d.Write("y.out", "old listing");
           },
       .arguments = {BASPACK_PATH, "-o", "y.txt"},
       .keys = "\r\ny\r\n\r\ny\r\ny\r\ny\r\n",
       .changes = {{"y.bas", FileEntry(kSampleProgram)}, {"y.out", FileEntry(kSampleConverted)}}},
      {.what = "a line end alone answers nothing: the next key declines",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("y.prg", kSampleProgram);
             d.Write("y.txt", "old listing");
           },
       .arguments = {BASLIST_PATH, "y.prg"},
       .keys = "\n\nn\ny\n",
       .status = 2},
      {.what = "the old listing may not be linked, then the program file not renamed: "
               "the listing, moved aside, comes back",
       .prepare =
           [](const ScratchDir& d) {
             ::chmod(d.path().c_str(), 0777);
             Folder(d, "shared");
             ::chmod(d.File("shared").c_str(), 01777);  // only a file's owner may replace it
             d.Write("o.txt", kSampleListing);
             d.Write("shared/o.bas", "root's program");
             ::chmod(d.File("shared/o.bas").c_str(), 0666);
             Link(d, "shared/o.bas", "o.bas");
             // Another owner's file that this user may write but not read:
             // protected links refuse to link it.
             d.Write("o.out", "old listing");
             ::chmod(d.File("o.out").c_str(), 0222);
           },
       .arguments = {BASPACK_PATH, "-o", "o.txt"},
       .keys = "yy",
       .status = 5,
       .asNobody = true},
      {.what = "a link to a file whose name leaves no room for a suffix: its temporary fits",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("n.txt", kSampleListing);
             d.Write(std::string(249, 'n'), "old program");
             Link(d, std::string(249, 'n'), "n.bas");
           },
       .arguments = {BASPACK_PATH, "n.txt"},
       .keys = "y",
       .changes = {{std::string(249, 'n'), FileEntry(kSampleProgram)}}},
      {.what = "a file of another user replaced by root stays that user's",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("u.txt", kSampleListing);
             d.Write("u.bas", "their program");
             ::chmod(d.File("u.bas").c_str(), 0640);
             ASSERT_EQ(::chown(d.File("u.bas").c_str(), 65534, 65534), 0);
           },
       .arguments = {BASPACK_PATH, "u.txt"},
       .keys = "y",
       .changes = {{"u.bas", FileEntry(kSampleProgram, 0640)}},
       .needsRoot = "only root may write a file for another user",
       .alsoCheck =
           [](const ScratchDir& d) {
             struct stat info {};
             ASSERT_EQ(::stat(d.File("u.bas").c_str(), &info), 0);
             EXPECT_EQ(info.st_uid, 65534u);
             EXPECT_EQ(info.st_gid, 65534u);
           }},
      {.what = "a link into an append-only folder: refused before a temporary is made there",
       .prepare =
           [](const ScratchDir& d) {
             Folder(d, "kept");
             d.Write("a.txt", kSampleListing);
             d.Write("kept/a.bas", "old program");
             Link(d, "kept/a.bas", "a.bas");
             ASSERT_TRUE(SetInodeFlag(d.File("kept"), FS_APPEND_FL, true))
                 << "this file system keeps no append-only flag";
           },
       .arguments = {BASPACK_PATH, "a.txt"},
       .keys = "y",
       .status = 5,
       .needsRoot = "only root may make a folder append-only",
       .cleanUp = [](const ScratchDir& d) { SetInodeFlag(d.File("kept"), FS_APPEND_FL, false); }},
      {.what = "a 70,000-line listing: the program and its end marker fit below 0x10000",
       .prepare = [](const ScratchDir& d) { d.Write("huge.txt", ManyLines(70000)); },
       .arguments = {BASPACK_PATH, "huge.txt"},
       .status = 1,
       .changes = {{"huge.bas", FileEntry(HugeProgram())}},
       // (0xFFFE - 0x0801) / 6 = 10580 lines fit; the other 59420 are left out.
       .shows = "invalid line or line number out of range #59420\r\n"},
      {.what = "a disk image with too few free blocks: the program packed, the image as it was",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("big.txt", BigListing('a', 10));
             d.Write("full.d64", NearlyFullImage());
           },
       .arguments = {BASPACK_PATH, "-d", "full.d64", "big.txt"},
       .status = 1,
       .changes = {{"big.bas", FileEntry(PackedAlone(BigListing('a', 10)))}},
       .shows = "\aERROR: `full.d64` has 1 blocks free; BIG needs 3!\r\n"},
      {.what = "a read-only disk image: the stop 5, nothing written",
       .prepare =
           [](const ScratchDir& d) {
             ::chmod(d.path().c_str(), 0777);
             d.Write("ro.txt", kSampleListing);
             d.Write("ro.d64", NearlyFullImage());
             ::chmod(d.File("ro.txt").c_str(), 0644);
             ::chmod(d.File("ro.d64").c_str(), 0444);
           },
       .arguments = {BASPACK_PATH, "-d", "ro.d64", "ro.txt"},
       .status = 5,
       .asNobody = true},
      {.what = "a device as the disk image: read no further than an image, nothing written",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("z.txt", kSampleListing);
             Link(d, "/dev/zero", "z.d64");
           },
       .arguments = {BASPACK_PATH, "-d", "z.d64", "z.txt"},
       .status = 2,
       .shows = "is no disk image that can be read: its size is none of a disk image's (.d64, "
                ".d71, .d81)!"},
      {.what = "memory runs out on a long line: the stop 203, nothing left behind",
       .prepare =
           [](const ScratchDir& d) {
             d.Write("long.txt", "10 print \"" + std::string(900000, 'x') + "\"\r\n");
             d.Write("long.bas", "old program");
           },
       .arguments = {"/bin/sh", "-c",
                     std::string("ulimit -v 4000; exec ") + BASPACK_PATH + " long.txt"},
       .keys = "y",
       .status = 203,
       .notWithSanitizers = "the sanitizers' shadow memory needs more address space than 4 MB"},
  };
}

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, EveryOutputIsCompleteOrUntouched) {
  const FaultCase& c = GetParam();
  if (c.needsRoot != nullptr && ::geteuid() != 0) GTEST_SKIP() << c.needsRoot;
#ifdef BASPACK_SANITIZED
  if (c.notWithSanitizers != nullptr) GTEST_SKIP() << c.notWithSanitizers;
#endif
  ScratchDir dir;
  struct CleanUp {
    const FaultCase& c;
    const ScratchDir& dir;
    ~CleanUp() {
      if (c.cleanUp) c.cleanUp(dir);
    }
  } cleanUp{c, dir};
  c.prepare(dir);
  if (IsSkipped()) return;
  const Snapshot before = dir.Snapshot();
  testing_support::NoTerminalRun run{c.arguments, c.keys, dir.File(c.directory), c.asNobody};
  run.closedStandardStreams = c.streams == Streams::AllClosed;
  run.closedStandardInput = c.streams == Streams::InputClosed;
  const Finished finished = RunWithoutTerminal(run);
  if (c.status <= 2 || c.streams == Streams::AllClosed) {
    EXPECT_EQ(finished.status, c.status) << finished.standardOutput;
  } else {
    ExpectStop(finished, c.status);
  }
  EXPECT_EQ(dir.Snapshot(), Changed(before, c.changes));
  EXPECT_NE(finished.standardError.find(c.shows), std::string::npos) << finished.standardError;
  if (c.alsoCheck) c.alsoCheck(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, testing::ValuesIn(FaultCases()));

// A FIFO as the input is waited for and read to its writer's end; Ctrl-C
// still ends the wait.
TEST(Faults, AFifoInputWaitsForItsWriter) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("f.txt").c_str(), 0644), 0);
  {
    RunningProgram run({{BASPACK_PATH, "f.txt"}, "", dir.path()});
    Sleep(1);
    FifoWriter writer(dir.File("f.txt"), FifoWriter::Opened::AfterTheReader);
    writer.Write(kSampleListing.substr(0, 10));
    Sleep(0.2);
    writer.Write(kSampleListing.substr(10));
    writer.Close();
    EXPECT_EQ(run.Wait().status, 0);
  }
  EXPECT_EQ(dir.Snapshot(), (Snapshot{{"f.txt", "fifo"}, {"f.bas", FileEntry(kSampleProgram)}}));

  const Snapshot before = dir.Snapshot();
  RunningProgram waiting({{BASPACK_PATH, "f.txt"}, "y", dir.path()});
  ASSERT_TRUE(waiting.WaitForError("BASPACK V1.0"));
  Sleep(0.3);
  waiting.Signal(SIGINT);
  EXPECT_EQ(waiting.Wait(5).status, 255);
  EXPECT_EQ(dir.Snapshot(), before);
}

// Ctrl-C while a program for a disk image is packed: the image, the old
// program and the listing stay as they were.
TEST(Faults, ABreakMidRunLeavesTheImageAsItWas) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("feed.txt").c_str(), 0644), 0);
  dir.Write("feed.bas", "old program");
  dir.Write("disk.d64", NearlyFullImage());
  const Snapshot before = dir.Snapshot();
  FifoWriter writer(dir.File("feed.txt"), FifoWriter::Opened::AheadOfTheReader);
  RunningProgram run({{BASPACK_PATH, "-d", "disk.d64", "feed.txt"}, "y", dir.path()});
  writer.Write(BigListing('a', 400));
  ASSERT_TRUE(WaitForFilesOnDisk(dir, "feed.bas.", 1));
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(5).status, 255);
  EXPECT_EQ(dir.Snapshot(), before);
}

// A program file of `lines` lines, each of 250 PRINT codes: its listing is
// six times its size.
std::string ProgramOfPrints(int lines) {
  std::string program = testing_support::Bytes({0x01, 0x08});
  unsigned address = 0x0801;
  for (int number = 1; number <= lines; ++number) {
    address += 2 + 2 + 250 + 1;
    if ((address & 0xFFFF) == 0) ++address;  // a link of 0 would end the program
    program += testing_support::Bytes({static_cast<int>(address & 0xFF),
                                       static_cast<int>(address >> 8), number & 0xFF, number >> 8});
    program += std::string(250, '\x99') + '\0';
  }
  return program + testing_support::Bytes({0x00, 0x00});
}

// Signals seldom sent but fatal all the same, by default.
std::vector<int> RarerFatalSignalsList() {
  std::vector<int> signals = {SIGPWR, SIGIO, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    signals.push_back(signalNumber);
  }
  return signals;
}
const std::vector<int> kRarerFatalSignals = RarerFatalSignalsList();

// The break key and the fatal signals in the middle of a conversion: the
// input arrives through a FIFO that the test keeps open, so the signal comes
// while the outputs are being written (BasList's listing partly on the disk).
TEST(Faults, ASignalMidRunLeavesEveryFileAsItWas) {
  struct Case {
    bool listing;  // BasList, else BASPACK
    int signalNumber;
    int status;
  };
  std::vector<Case> cases = {{false, SIGINT, 255},           {false, SIGTERM, 128 + SIGTERM},
                             {false, SIGHUP, 128 + SIGHUP},  {true, SIGINT, 255},
                             {true, SIGTERM, 128 + SIGTERM}, {true, SIGHUP, 128 + SIGHUP}};
  // Every other signal whose default is to end the process.
  for (const int signalNumber : kRarerFatalSignals) {
    cases.push_back({false, signalNumber, 128 + signalNumber});
  }
  cases.push_back({true, SIGRTMIN, 128 + SIGRTMIN});
  // BasList reads the first 804 KB of a stream before it lists (an image is
  // told by its content, a .d81 the largest): more than that is written.
  const std::string program = ProgramOfPrints(3400);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.listing ? "baslist " : "baspack ") + strsignal(c.signalNumber));
    ScratchDir dir;
    const std::string input = c.listing ? "feed.prg" : "feed.txt";
    ASSERT_EQ(::mkfifo(dir.File(input).c_str(), 0644), 0);
    dir.Write(c.listing ? "feed.txt" : "feed.bas", "old program");
    dir.Write("feed.out", "old listing");
    const Snapshot before = dir.Snapshot();
    FifoWriter writer(dir.File(input), FifoWriter::Opened::AheadOfTheReader);
    RunningProgram run(
        c.listing ? testing_support::NoTerminalRun{{BASLIST_PATH, input}, "y", dir.path()}
                  : testing_support::NoTerminalRun{{BASPACK_PATH, "-o", input}, "yy", dir.path()});
    if (c.listing) {
      writer.Write(program.substr(0, 830 * 1024));
      ASSERT_TRUE(WaitForBytesOnDisk(dir, "feed.txt", 2 * 64 * 1024));
    } else {
      writer.Write(BigListing('a', 400));
      ASSERT_TRUE(WaitForFilesOnDisk(dir, "feed.bas.", 1));
    }
    run.Signal(c.signalNumber);
    EXPECT_EQ(run.Wait(5).status, c.status);
    EXPECT_EQ(dir.Snapshot(), before);
  }
}

// An output FIFO whose reader stopped reading after a little: the first
// Ctrl-C ends the run at once, and nothing more is written to it.
TEST(Faults, TheFirstCtrlCEndsARunStuckOnAStalledOutput) {
  ScratchDir dir;
  dir.Write("s.prg", ProgramOfPrints(240));  // a listing far longer than a pipe holds
  ASSERT_EQ(::mkfifo(dir.File("s.txt").c_str(), 0644), 0);
  const Snapshot before = dir.Snapshot();
  const int reader = ::open(dir.File("s.txt").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunningProgram program({{BASLIST_PATH, "s.prg"}, "y", dir.path()});
  const auto queued = [reader] {
    int bytes = 0;
    return ::ioctl(reader, FIONREAD, &bytes) == 0 ? bytes : -1;
  };
  const auto waitUntilFull = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int unchanged = 0, last = -1; std::chrono::steady_clock::now() < deadline;) {
      Sleep(0.005);
      const int now = queued();
      unchanged = now == last && now > 0 ? unchanged + 1 : 0;
      last = now;
      if (unchanged == 20) return now;
    }
    return -1;
  };
  const int full = waitUntilFull();
  ASSERT_GT(full, 16384) << "the program never filled the FIFO";
  // A little read, so that the program's waiting write has taken some more
  // when the signal cuts it short.
  std::string taken(16384, '\0');
  ASSERT_EQ(::read(reader, taken.data(), taken.size()), 16384);
  const int refilled = waitUntilFull();
  ASSERT_GT(refilled, full - 16384);
  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(2).status, 255);
  EXPECT_EQ(queued(), refilled);  // what it wrote before the break, and no more
  ::close(reader);
  EXPECT_EQ(dir.Snapshot(), before);
}

// Two runs that write the same name at once: the name ends up holding the
// whole program of the run that finished last, never a mixture of the two.
TEST(Faults, TwoRunsWritingOneNameLeaveOneWholeProgram) {
  const std::string first = BigListing('a', 600);
  const std::string second = BigListing('b', 900);  // the longer program
  ScratchDir dir;
  Folder(dir, "a");
  Folder(dir, "b");
  ASSERT_EQ(::mkfifo(dir.File("a/p.txt").c_str(), 0644), 0);
  dir.Write("b/p.txt", second);
  dir.Write("p.bas", "old program");
  FifoWriter writer(dir.File("a/p.txt"), FifoWriter::Opened::AheadOfTheReader);
  RunningProgram slow({{BASPACK_PATH, "a/p.txt"}, "y", dir.path()});
  writer.Write(first.substr(0, first.size() / 2));
  ASSERT_TRUE(WaitForFilesOnDisk(dir, "p.bas.", 1));
  EXPECT_EQ(RunWithoutTerminal({{BASPACK_PATH, "b/p.txt"}, "y", dir.path()}).status, 0);
  writer.Write(first.substr(first.size() / 2));
  writer.Close();
  EXPECT_EQ(slow.Wait().status, 0);
  EXPECT_EQ(dir.Snapshot(), (Snapshot{{"a", FolderEntry()},
                                      {"a/p.txt", "fifo"},
                                      {"b", FolderEntry()},
                                      {"b/p.txt", FileEntry(second)},
                                      {"p.bas", FileEntry(PackedAlone(first))}}));
}

// Forty runs at once into one folder, each packing its own listing of the
// same name with -o: the program file and the listing left are always those
// of one run, whichever came last. Each listing comes through a FIFO, all of
// which end at one moment, so that the runs put their outputs in place
// together; each is marked by the number of its run in a REM, which both
// outputs keep as it is.
TEST(Faults, ManyRunsAtOnceLeaveOneRunsPair) {
  constexpr int kRuns = 40;
  const auto markIn = [](const std::string& file) {
    const size_t at = file.find("\x8f ");  // REM
    return at == std::string::npos ? std::string("none") : file.substr(at + 2, 4);
  };
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    ScratchDir dir;
    dir.Write("p.bas", "old program");
    dir.Write("p.out", "old listing");
    std::vector<std::unique_ptr<FifoWriter>> listings;
    std::vector<std::unique_ptr<RunningProgram>> runs;
    for (int run = 0; run < kRuns; ++run) {
      const std::string folder = "in" + std::to_string(run);
      Folder(dir, folder);
      ASSERT_EQ(::mkfifo(dir.File(folder + "/p.txt").c_str(), 0644), 0);
      listings.push_back(std::make_unique<FifoWriter>(dir.File(folder + "/p.txt"),
                                                      FifoWriter::Opened::AheadOfTheReader));
      listings.back()->Write("1 rem " + std::to_string(1000 + run) + "\r\n" + BigListing('a', 200));
      runs.push_back(std::make_unique<RunningProgram>(testing_support::NoTerminalRun{
          {BASPACK_PATH, "-o", folder + "/p.txt"}, "yy", dir.path()}));
    }
    ASSERT_TRUE(WaitForFilesOnDisk(dir, "p.bas.", static_cast<size_t>(kRuns)));
    for (const auto& listing : listings) listing->Close();
    // The listing's own line 1 does not rise above the mark's: left out.
    for (const auto& run : runs) EXPECT_EQ(run->Wait().status, 1);
    const std::string program = dir.Read("p.bas");
    EXPECT_NE(markIn(program), "none");
    EXPECT_EQ(markIn(program), markIn(dir.Read("p.out")));
    EXPECT_EQ(dir.Snapshot().size(), 2u + 2u * kRuns);  // no temporary, no second name left
  }
}

// What the program asks of the system to put its outputs in place, as strace
// sees it: a temporary that replaces a file is synced before the renames,
// the folder after them, and both renames are made under the folder's lock;
// new names cost no sync.
TEST(Faults, ReplacedOutputsReachTheDiskBeforeTheirRenames) {
  constexpr const char* kStrace = "/usr/bin/strace";  // where Debian's package puts it
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  struct Case {
    const char* what;
    bool existing;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"both replaced", true, {"fsync", "fsync", "flock", "rename", "rename", "fsync", "fsync"}},
      {"both new", false, {"flock", "rename", "rename"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("p.txt", kSampleListing);
    if (c.existing) {
      dir.Write("p.bas", "old program");
      dir.Write("p.out", "old listing");
    }
    const Finished run = RunWithoutTerminal(
        // The sanitizers' leak check cannot work under a tracer.
        {{kStrace, "-E", "ASAN_OPTIONS=detect_leaks=0", "-o", dir.File("calls"), "-e",
          "trace=fsync,fdatasync,rename,renameat,renameat2,flock", BASPACK_PATH, "-o", "p.txt"},
         "yy",
         dir.path()});
    ASSERT_EQ(run.status, 0) << run.standardError;
    std::vector<std::string> calls;
    std::istringstream log(dir.Read("calls"));
    for (std::string line; std::getline(log, line);) {
      const std::string call = line.substr(0, line.find('('));
      if (call.empty() || call[0] == '+') continue;  // the exit
      if (call.rfind("flock", 0) == 0 && line.find("LOCK_UN") != std::string::npos) continue;
      calls.push_back(call.rfind("rename", 0) == 0 ? "rename" : call);
    }
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(dir.Read("p.bas"), kSampleProgram);
  }
}

// A small file system of its own, mounted for one test where that is allowed.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(Faults, AFullDiskLeavesTheOldOutputs) {
  ScratchDir inputs;
  inputs.Write("prog.txt", BigListing('a', 3000));
  ScratchDir dir;
  Folder(dir, "disk");
  const SmallDisk disk(dir.File("disk"));
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs may be mounted here";
  for (const bool withListing : {false, true}) {
    SCOPED_TRACE(withListing);
    dir.Write("disk/prog.bas", "old program");
    dir.Write("disk/prog.out", "old listing");
    const Snapshot before = dir.Snapshot();
    std::vector<std::string> arguments = {BASPACK_PATH, inputs.File("prog.txt")};
    if (withListing) arguments.insert(arguments.begin() + 1, "-o");
    ExpectStop(RunWithoutTerminal({arguments, "yy", dir.File("disk")}), 101);
    EXPECT_EQ(dir.Snapshot(), before);
  }
}

// A full device written directly: the stop, and no other file touched.
TEST(Faults, AFullDeviceStopsWith101AndSparesTheOtherFiles) {
  struct Case {
    std::vector<std::string> arguments;
    std::string full;  // the output that is /dev/full
  };
  const Case cases[] = {
      {{BASPACK_PATH, "-o", "prog.txt"}, "prog.bas"},
      {{BASPACK_PATH, "-o", "prog.txt"}, "prog.out"},
      {{BASLIST_PATH, "prog.prg"}, "prog.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    ScratchDir dir;
    const bool listing = c.arguments[0] == BASLIST_PATH;
    if (listing) {
      dir.Write("prog.prg", kSampleProgram);
    } else {
      dir.Write("prog.txt", kSampleListing);
    }
    dir.Write("other.txt", "someone else's");
    ASSERT_EQ(::symlink("/dev/full", dir.File(c.full).c_str()), 0);
    const Snapshot before = dir.Snapshot();
    ExpectStop(RunWithoutTerminal({c.arguments, "yy", dir.path()}), 101);
    EXPECT_EQ(dir.Snapshot(), before);
  }
}

// Memory for a run stays bounded: a 64 MB line, and an endless input
// without line ends, take no more than a small listing does, give or take.
TEST(Faults, MemoryStaysBoundedWhateverTheInput) {
  constexpr long kSlackKilobytes = 16 * 1024;
  ScratchDir dir;
  dir.Write("small.txt", kSampleListing);
  const Finished small = RunWithoutTerminal({{BASPACK_PATH, "small.txt"}, "", dir.path()});
  ASSERT_EQ(small.status, 0);
  {
    std::ofstream huge(dir.File("huge.txt"), std::ios::binary);
    huge << "10 print \"";
    const std::string piece(1 << 20, 'x');
    for (int i = 0; i < 64; ++i) huge << piece;
    huge << "\"\r\n20 goto 10\r\n";
  }
  const Finished huge = RunWithoutTerminal({{BASPACK_PATH, "huge.txt"}, "", dir.path()});
  EXPECT_EQ(huge.status, 1);  // its line over 1 MiB left out
  EXPECT_NE(huge.standardError.find("out of range #1\r\n"), std::string::npos);
  EXPECT_EQ(dir.Read("huge.bas"), testing_support::Bytes({0x01, 0x08, 0x09, 0x08, 0x14, 0x00, 0x89,
                                                          0x31, 0x30, 0x00, 0x00, 0x00}));
  EXPECT_LT(huge.peakMemoryKilobytes - small.peakMemoryKilobytes, kSlackKilobytes);

  ScratchDir quiet;  // a snapshot here would hold huge.txt in memory while the next run starts
  quiet.Write("other.txt", "someone else's");
  const Snapshot before = quiet.Snapshot();
  // An endless stream of empty lines through a FIFO in another folder
  // (/dev/zero would be refused at once as no listing: a text holds no 00
  // byte).
  ScratchDir feed;
  ASSERT_EQ(::mkfifo(feed.File("endless.txt").c_str(), 0644), 0);
  RunningProgram writer({{"/bin/sh", "-c", "exec yes '' > endless.txt"}, "", feed.path()});
  RunningProgram endless({{BASPACK_PATH, feed.File("endless.txt")}, "", quiet.path()});
  Sleep(1.5);
  endless.Signal(SIGTERM);
  const Finished ended = endless.Wait(5);
  EXPECT_EQ(ended.status, 128 + SIGTERM);
  EXPECT_LT(ended.peakMemoryKilobytes - small.peakMemoryKilobytes, kSlackKilobytes);
  EXPECT_EQ(quiet.Snapshot(), before);  // no zero.bas, no temporary
}

// The reasons report of -v is as long as the input makes it (a line for
// each invalid line, each with the input's name): it goes to standard
// output whole, in listing order, and memory stays where a run without it
// stays; no file of it is left.
TEST(Faults, TheReasonsReportOfAnyLengthTakesNoMoreMemory) {
  [[maybe_unused]] constexpr long kSlackKilobytes = 16 * 1024;
  constexpr int kLines = 400'000;
  ScratchDir dir;
  dir.Write("small.txt", kSampleListing);
  const Finished small = RunWithoutTerminal({{BASPACK_PATH, "small.txt"}, "", dir.path()});
  ASSERT_EQ(small.status, 0);
  const std::string folder(100, 'f');
  ASSERT_EQ(::mkdir(dir.File(folder).c_str(), 0777), 0);
  const std::string name = folder + "/many.txt";
  {
    std::ofstream many(dir.File(name), std::ios::binary);
    for (int i = 0; i < kLines; ++i) many << "x\r\n";
    many << "10 end\r\n";
  }
  const Snapshot before = dir.Snapshot();
  const Finished run = RunWithoutTerminal({{BASPACK_PATH, "-v", name}, "", dir.path()});
  EXPECT_EQ(run.status, 1);  // lines left out
  EXPECT_EQ(std::count(run.standardOutput.begin(), run.standardOutput.end(), '\n'), kLines);
  EXPECT_EQ(run.standardOutput.rfind(name + ":1: ", 0), 0u);
  const std::string last = name + ":" + std::to_string(kLines) + ": ";
  EXPECT_EQ(run.standardOutput.find(last, run.standardOutput.size() - last.size() - 100),
            run.standardOutput.rfind('\n', run.standardOutput.size() - 2) + 1);
#ifndef BASPACK_SANITIZED  // their quarantine keeps what was freed: no measure of the program
  EXPECT_LT(run.peakMemoryKilobytes - small.peakMemoryKilobytes, kSlackKilobytes);
#endif
  EXPECT_EQ(dir.Read("many.bas"),
            testing_support::Bytes({0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x80, 0x00, 0x00, 0x00}));
  Snapshot after = dir.Snapshot();
  after.erase("many.bas");
  EXPECT_EQ(after, before);
}

TEST(Faults, TheInvalidLineCountGoesPast65535) {
  ScratchDir dir;
  std::string listing;
  for (int i = 0; i < 70000; ++i) listing += "x\r\n";
  dir.Write("many.txt", listing);
  const Finished run = RunWithoutTerminal({{BASPACK_PATH, "many.txt"}, "", dir.path()});
  EXPECT_EQ(run.status, 1);
  const std::string last =
      "\aERROR: invalid line or line number out of range #70000\r\n"
      "converting file: 100%\r\n"
      "NOTE: 70000 lines of `many.txt` were left out, the first is line 1 of the file: -v names "
      "each with its reason.\r\n";
  ASSERT_GE(run.standardError.size(), last.size());
  EXPECT_EQ(run.standardError.substr(run.standardError.size() - last.size()), last);
  EXPECT_NE(run.standardError.find("#65536\r\n"), std::string::npos);
  EXPECT_EQ(run.standardError.find("#0\r\n"), std::string::npos);
  EXPECT_EQ(dir.Read("many.bas"), testing_support::Bytes({0x01, 0x08, 0x00, 0x00}));
}

TEST(Faults, BaslistRefusesLinksToItsInput) {
  ScratchDir dir;
  ::mkdir(dir.File("other").c_str(), 0777);
  dir.Write("hard.prg", kSampleProgram);
  dir.Write("other/soft.prg", kSampleProgram);
  ASSERT_EQ(::link(dir.File("hard.prg").c_str(), dir.File("hard.txt").c_str()), 0);
  ASSERT_EQ(::symlink("other/soft.prg", dir.File("soft.txt").c_str()), 0);
  for (const char* input : {"hard.prg", "other/soft.prg"}) {
    const Finished run = RunWithoutTerminal({{BASLIST_PATH, input}, "y", dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.standardError.find("is the input file itself!"), std::string::npos) << input;
  }
  EXPECT_EQ(dir.Read("hard.prg"), kSampleProgram);
  EXPECT_EQ(dir.Read("other/soft.prg"), kSampleProgram);
}

// Keys with escape sequences answer the question as 0 (declined) and leave
// nothing of themselves for the shell.
TEST(Faults, FunctionKeysAreConsumedWhole) {
  for (const char* key : {"F1", "F5", "F12", "Up", "Home", "PageDown", "Escape"}) {
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing);
    dir.Write("prog.bas", "old program");
    TmuxPane pane(dir.path(), ShellQuoted(BASPACK_PATH) + " prog.txt");
    ASSERT_TRUE(pane.WaitForText("Shall it be overwritten")) << key;
    pane.Press(key);
    ASSERT_EQ(pane.WaitForExit(), 2) << key;  // declined: nothing written
    EXPECT_EQ(dir.Read("prog.bas"), "old program") << key;
    EXPECT_EQ(pane.LeftoverInput(), "") << key;
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore()) << key;
  }
}

TEST(Faults, AFatalSignalAtAQuestionGivesTheTerminalBack) {
  struct Case {
    const char* program;
    int signalNumber;
  };
  const Case cases[] = {{BASPACK_PATH, SIGTERM},  {BASLIST_PATH, SIGTERM},
                        {BASPACK_PATH, SIGPWR},   {BASPACK_PATH, SIGIO},
                        {BASLIST_PATH, SIGSYS},   {BASPACK_PATH, SIGRTMIN},
                        {BASLIST_PATH, SIGRTMAX}, {BASPACK_PATH, SIGVTALRM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + strsignal(c.signalNumber));
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing);  // BASPACK's input, BasList's listing
    dir.Write("prog.bas", kSampleProgram);  // the other way round
    const std::string input = c.program == std::string(BASPACK_PATH) ? "prog.txt" : "prog.bas";
    const Snapshot before = dir.Snapshot();
    TmuxPane pane(dir.path(), ShellQuoted(c.program) + " " + input);
    ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
    pane.SignalPrograms(c.signalNumber);
    ASSERT_EQ(pane.WaitForExit(), 128 + c.signalNumber);
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
    EXPECT_EQ(dir.Snapshot(), before);
  }
}

// A run stopped at its question (Ctrl-Z, or SIGSTOP that it cannot catch)
// and continued in the background or the foreground: whenever it reads its
// key again in the foreground, the run's mode is back on the terminal, so
// the key is taken alone and unechoed and nothing typed after it reaches the
// shell.
TEST(Faults, AStoppedQuestionTakesItsModeBackAfterEveryContinue) {
  struct Case {
    const char* what;
    bool withSigstop;           // else Ctrl-Z
    bool throughTheBackground;  // `bg` first: stopped again by its read
  };
  const Case cases[] = {{"Ctrl-Z, fg", false, false},
                        {"Ctrl-Z, bg, fg", false, true},
                        {"SIGSTOP, fg", true, false},
                        {"SIGSTOP, bg, fg", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing);
    dir.Write("prog.bas", "old program");
    // Job control needs an interactive shell, typed into.
    TmuxPane pane(dir.path(), "bash --norc --noprofile -i");
    // set -b: a job that stops in the background is reported at once.
    pane.Type("set -b; PS1='$ '; " + ShellQuoted(BASPACK_PATH) + " prog.txt");
    pane.Press("Enter");
    ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
    if (c.withSigstop) {
      pane.SignalInnermostPrograms(SIGSTOP);
    } else {
      pane.Press("C-z");
    }
    ASSERT_TRUE(pane.WaitForText("Stopped"));
    if (c.throughTheBackground) {
      pane.Type("bg");
      pane.Press("Enter");
      // Its read stops it again: the shell says so a second time.
      const auto stoppedTwice = [&pane] {
        const std::vector<std::string> screen = pane.Screen();
        return std::count_if(screen.begin(), screen.end(), [](const std::string& row) {
                 return row.find("Stopped") != std::string::npos;
               }) == 2;
      };
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!stoppedTwice() && std::chrono::steady_clock::now() < deadline) Sleep(0.02);
      ASSERT_TRUE(stoppedTwice());
    }
    pane.Type("fg");
    pane.Press("Enter");
    ASSERT_TRUE(pane.WaitForProgramsAsleep());
    EXPECT_TRUE(pane.WaitForTerminalMode("-echo", 2));
    pane.Type("y");
    EXPECT_TRUE(pane.WaitForText("converting file: 100%"));
    // The last figure comes as the conversion ends, just before the outputs
    // are put in place.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dir.Read("prog.bas") != kSampleProgram && std::chrono::steady_clock::now() < deadline) {
      Sleep(0.02);
    }
    EXPECT_EQ(dir.Read("prog.bas"), kSampleProgram);
  }
}

// Keys typed before a question never answer it: "yarn" and Enter, typed
// while the program is about to start, are discarded at the question, and
// nothing of them is left for the shell.
TEST(Faults, KeysTypedAheadDoNotAnswerAQuestion) {
  ScratchDir dir;
  dir.Write("prog.txt", kSampleListing);
  dir.Write("prog.bas", "old program");
  const Snapshot before = dir.Snapshot();
  TmuxPane pane(dir.path(), "sleep 1; " + ShellQuoted(BASPACK_PATH) + " prog.txt");
  pane.Type("yarn");
  pane.Press("Enter");
  // Echoed: typed while the shell's mode was on, before the program ran.
  ASSERT_TRUE(pane.WaitForText("yarn"));
  ASSERT_TRUE(pane.WaitForText("Shall it be overwritten"));
  Sleep(0.3);  // a typed-ahead answer would have ended the run by now
  EXPECT_EQ(pane.WaitForExit(0), std::nullopt);
  pane.Type("n");
  ASSERT_EQ(pane.WaitForExit(), 2);
  EXPECT_EQ(dir.Snapshot(), before);
  EXPECT_EQ(pane.LeftoverInput(), "");
}

// A standard input left non-blocking by whoever started the program: the
// answer is waited for, not taken for the end of the input.
TEST(Faults, ANonBlockingInputIsWaitedFor) {
  ScratchDir dir;
  dir.Write("p.txt", kSampleListing);
  dir.Write("p.bas", "old program");
  ASSERT_EQ(::mkfifo(dir.File("keys").c_str(), 0644), 0);
  const Snapshot before = dir.Snapshot();
  FifoWriter keys(dir.File("keys"), FifoWriter::Opened::AheadOfTheReader);
  testing_support::NoTerminalRun run{{BASPACK_PATH, "p.txt"}, "", dir.path()};
  run.standardInputFile = dir.File("keys");
  run.nonBlockingInput = true;
  RunningProgram program(run);
  ASSERT_TRUE(program.WaitForError("(y/n)?"));
  keys.Write("y");
  EXPECT_EQ(program.Wait(5).status, 0);
  EXPECT_EQ(dir.Snapshot(), Changed(before, {{"p.bas", FileEntry(kSampleProgram)}}));
}

// Ctrl-C while console text waits for a pipe that nobody reads: the run
// ends at once all the same, and leaves nothing behind.
TEST(Faults, CtrlCWhileConsoleTextIsStuckInAFullPipe) {
  ScratchDir dir;
  std::string listing;
  for (int i = 0; i < 20000; ++i) listing += "x\r\n";  // a message for each line
  dir.Write("many.txt", listing);
  dir.Write("many.bas", "old program");
  ASSERT_EQ(::mkfifo(dir.File("console").c_str(), 0644), 0);
  const Snapshot before = dir.Snapshot();
  FifoWriter console(dir.File("console"), FifoWriter::Opened::AheadOfTheReader);  // never read
  testing_support::NoTerminalRun run{{BASPACK_PATH, "many.txt"}, "y", dir.path()};
  run.standardErrorFile = dir.File("console");
  RunningProgram program(run);
  // Blocked: far more than a pipe holds is to come, and the pipe stops filling.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int unchanged = 0;
  for (int queued = -1; unchanged < 20 && std::chrono::steady_clock::now() < deadline;) {
    Sleep(0.005);
    const int now = console.Queued();
    unchanged = now == queued && now > 32 * 1024 ? unchanged + 1 : 0;
    queued = now;
  }
  ASSERT_EQ(unchanged, 20) << "the pipe never filled";
  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(2).status, 255);
  EXPECT_EQ(dir.Snapshot(), before);
}

// A listing that arrives slowly through a pipe keeps the conversion going;
// Ctrl-C ends it at the next figure.
TEST(Faults, CtrlCDuringALongConversion) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("feed.txt").c_str(), 0666), 0);
  const std::string feeder =
      "(i=0; while [ $i -lt 3000 ]; do i=$((i+1)); echo \"$i print $i\"; sleep 0.01; done"
      " > feed.txt) 2>/dev/null &\n";
  TmuxPane pane(dir.path(), feeder + ShellQuoted(BASPACK_PATH) + " feed.txt", 2);
  ASSERT_TRUE(pane.WaitForText("converting file: 100%"));
  pane.Press("C-c");
  ASSERT_EQ(pane.WaitForExit(), 255);
  EXPECT_EQ(pane.Row(6), "converting file: 100%");
  EXPECT_EQ(pane.Row(7), "^C");
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
  // The run did not end normally: no output, and no temporary, is left.
  EXPECT_FALSE(dir.Exists("feed.bas"));
  EXPECT_EQ(dir.Snapshot(), (Snapshot{{"feed.txt", "fifo"}}));
}

// A listing that stops arriving: Ctrl-C still ends the run at once.
TEST(Faults, CtrlCWhileWaitingForInput) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("feed.txt").c_str(), 0666), 0);
  const std::string feeder = "(echo '10 print'; sleep 20) > feed.txt &\n";
  TmuxPane pane(dir.path(), feeder + ShellQuoted(BASPACK_PATH) + " feed.txt");
  ASSERT_TRUE(pane.WaitForText("converting file: 100%"));
  pane.Press("C-c");
  ASSERT_EQ(pane.WaitForExit(2), 255);
  EXPECT_EQ(pane.Row(5), "^C");
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
}

TEST(Faults, ControlBytesOfANameNeverReachTheTerminal) {
  ScratchDir dir;
  TmuxPane pane(dir.path(), ShellQuoted(BASLIST_PATH) + " \"$(printf '\\033[2J\\033]0;t\\007x')\"");
  ASSERT_EQ(pane.WaitForExit(), 2);
  EXPECT_EQ(pane.Row(6), "ERROR: File `?[2J?]0;t?x` not in current directory!");
  EXPECT_EQ(pane.Row(2), "BasList V1.0");  // the screen was not cleared
}

// The bytes a terminal gets for a name of C1 controls (raw and in UTF-8), BS
// and CR: each shows as '?', so nothing moves the cursor or starts a command.
TEST(Faults, NamesCannotMoveTheCursorOrStartATerminalCommand) {
  ScratchDir dir;
  for (const char* program : {BASPACK_PATH, BASLIST_PATH}) {
    testing_support::PseudoTerminalRun run;
    run.arguments = {program,
                     "\x9b"
                     "2J\xc2\x9bJ\b\b\rZ.txt"};
    run.directory = dir.path();
    run.answerRow = 3;
    const testing_support::PseudoTerminalFinished done = testing_support::RunInPseudoTerminal(run);
    EXPECT_EQ(done.status, 2);
    const std::string message = "\aERROR: File `?2J?J???Z.txt` not in current directory!\r\n";
    ASSERT_GE(done.written.size(), message.size()) << program;
    EXPECT_EQ(done.written.substr(done.written.size() - message.size()), message) << program;
    EXPECT_EQ(done.written.find_first_of("\x9b\b"), std::string::npos) << program;
  }
}

// A name never turns the text around it (bidirectional controls), and where
// the locale is not UTF-8 no byte from 0x80 up reaches the terminal: what
// the terminal would make of it is unknown.
TEST(Faults, NamesReachTheTerminalOnlyAsItShowsThem) {
  struct Case {
    const char* locale;
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"C.UTF-8", "a\xe2\x80\xaetxt.exe", "a?txt.exe"},  // RLO
      {"C.UTF-8",
       "\xe2\x81\xa7x\xe2\x81\xa9\xc2\x9b"
       "2J",
       "?x??2J"},                                                   // RLI, PDI, CSI
      {"C.UTF-8", "Spiel_B\xc3\xa4r.txt", "Spiel_B\xc3\xa4r.txt"},  // shown as typed
      {"C", "Spiel_B\xc3\xa4r.txt", "Spiel_B?r.txt"},               // the POSIX locale
      {"de_DE.ISO-8859-1", "B\xe4r\xff.txt", "B?r?.txt"},           // Latin-1, not installed
      {"", "B\xe4r.txt", "B?r.txt"},                                // no locale at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.shown);
    ScratchDir dir;
    const Snapshot before = dir.Snapshot();
    testing_support::PseudoTerminalRun run;
    run.arguments = {BASPACK_PATH, c.name};
    run.directory = dir.path();
    run.answerRow = 3;
    run.environment = {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", c.locale}};
    const testing_support::PseudoTerminalFinished done = testing_support::RunInPseudoTerminal(run);
    EXPECT_EQ(done.status, 2);
    const std::string message = "\aERROR: File `" + c.shown + "` not in current directory!\r\n";
    ASSERT_GE(done.written.size(), message.size());
    EXPECT_EQ(done.written.substr(done.written.size() - message.size()), message);
    EXPECT_EQ(dir.Snapshot(), before);
  }
}

// A chain of folders deeper than PATH_MAX inside a scratch folder, built
// and read through descriptors (no path that long can be passed to the
// system), and taken down again at the end.
class DeepFolder {
 public:
  static constexpr int kLevels = 25;
  DeepFolder(const ScratchDir& dir) : name_(200, 'd') {
    int parent = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < kLevels && parent >= 0; ++level) {
      levels_.push_back(parent);
      if (::mkdirat(parent, name_.c_str(), 0755) != 0) break;
      parent = ::openat(parent, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (parent >= 0 && static_cast<int>(levels_.size()) == kLevels) deepest_ = parent;
  }
  ~DeepFolder() {
    if (deepest_ >= 0) {
      for (const auto& [name, entry] : Snapshot()) ::unlinkat(deepest_, name.c_str(), 0);
      ::close(deepest_);
    }
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
      ::unlinkat(*level, name_.c_str(), AT_REMOVEDIR);
      ::close(*level);
    }
  }
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  bool made() const { return deepest_ >= 0; }
  // A shell command that goes down to the deepest folder, one level at a time.
  std::string GoDown() const {
    std::string command;
    for (int level = 0; level < kLevels; ++level) command += "cd -P " + name_ + " && ";
    return command;
  }
  void Write(const std::string& name, std::string_view bytes) const {
    const int fd = ::openat(deepest_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  void Link(const std::string& target, const std::string& name) const {
    ASSERT_EQ(::symlinkat(target.c_str(), deepest_, name.c_str()), 0) << name;
  }
  // The deepest folder's entries, as ScratchDir::Snapshot describes them.
  ::Snapshot Snapshot() const {
    ::Snapshot entries;
    const std::string folder = "/proc/self/fd/" + std::to_string(deepest_);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      struct stat info {};
      ::fstatat(deepest_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
      if (S_ISLNK(info.st_mode)) {
        entries[name] = LinkEntry(std::filesystem::read_symlink(entry.path()).string());
      } else {
        entries[name] =
            FileEntry(testing_support::ReadFile(entry.path().string()), info.st_mode & 07777);
      }
    }
    return entries;
  }

 private:
  std::string name_;
  std::vector<int> levels_;  // each level's parent folder
  int deepest_ = -1;
};

// A link in a working folder deeper than PATH_MAX: its target, found from
// the link's own folder, is replaced, never the link itself.
TEST(Faults, ALinkInAFolderDeeperThanPathMaxLeadsToItsTarget) {
  ScratchDir dir;
  const DeepFolder deep(dir);
  ASSERT_TRUE(deep.made());
  deep.Write("x.txt", kSampleListing);
  deep.Write("kept.bas", "old program");
  deep.Link("kept.bas", "x.bas");
  const Snapshot before = deep.Snapshot();
  const Finished run = RunWithoutTerminal(
      {{"/bin/sh", "-c", deep.GoDown() + "exec " + ShellQuoted(BASPACK_PATH) + " x.txt"},
       "y",
       dir.path()});
  EXPECT_EQ(run.status, 0) << run.standardOutput;
  EXPECT_EQ(deep.Snapshot(), Changed(before, {{"kept.bas", FileEntry(kSampleProgram, 0644)}}));
}

// The input is the terminal itself: it has its own mode while the lines
// are typed, so they echo and Ctrl-D ends them.
TEST(Faults, AnInputThatIsTheTerminalEchoesAndEnds) {
  for (const char* input : {"/dev/stdin", "/dev/tty"}) {
    SCOPED_TRACE(input);
    ScratchDir dir;
    const Snapshot before = dir.Snapshot();
    TmuxPane pane(dir.path(), ShellQuoted(BASPACK_PATH) + " " + input);
    ASSERT_TRUE(pane.WaitForText("BASIC V2"));
    pane.Type("10 print");
    ASSERT_TRUE(pane.WaitForText("10 print"));  // the typed line shows
    pane.Press("Enter");
    pane.Press("C-d");
    ASSERT_EQ(pane.WaitForExit(), 0);
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
    const std::string name = std::string(input).substr(5);
    EXPECT_EQ(dir.Snapshot(),
              Changed(before, {{name + ".bas", FileEntry(PackedAlone("10 print\n"))}}));
  }
}

// Figures in a window too small for them (a row or two, or a row too
// narrow for the figure, the cursor at the bottom) are written over
// themselves on one row: the screen never scrolls for them.
TEST(Faults, AWindowTooSmallForTheFigureIsNotFlooded) {
  struct Case {
    int columns;
    int rows;
    int linesBefore;
    int mostScrolled;  // the banner's rows and the lines before, give or take
  };
  const Case cases[] = {{80, 2, 0, 10}, {80, 1, 0, 10}, {10, 25, 30, 24}};
  std::string listing;
  for (int line = 1; line <= 5000; ++line) listing += std::to_string(line) + " print\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    ScratchDir dir;
    dir.Write("many.txt", listing);
    TmuxPane pane(dir.path(), ShellQuoted(BASPACK_PATH) + " many.txt", c.linesBefore, c.columns,
                  c.rows);
    ASSERT_EQ(pane.WaitForExit(), 0);
    EXPECT_LT(pane.HistorySize(), c.mostScrolled);
    EXPECT_EQ(dir.Read("many.bas"), PackedAlone(listing));
  }
}

// The write calls the running process `pid` has made so far.
long WriteCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    long count = 0;
    io >> count;
    if (name == "syscw:") return count;
  }
  return -1;
}

// Console text is written in pieces of many messages, not a write for
// each: a flood of invalid lines costs no more than the lines themselves,
// and the text is the same as ever.
TEST(Faults, MessagesAreNotAWriteEach) {
  constexpr int kLines = 100000;
  std::string listing;
  // Without a terminal the figure (100%: a FIFO has no size) comes when the
  // conversion ends, and before that once a second at most: compared apart.
  const std::string figure = "converting file: 100%\r\n";
  std::string shown =
      "\r\nBASPACK V1.0\r\n   packs YOUR typed-in listings into c64 basic files\r\n"
      "   BASIC V2\r\n\r\n\r\n\r\n";
  for (int line = 1; line <= kLines; ++line) {
    listing += "x\r\n";
    shown += "\aERROR: invalid line or line number out of range #" + std::to_string(line) + "\r\n";
  }
  const std::string note = "NOTE: " + std::to_string(kLines) +
                           " lines of `feed.txt` were left out, the first is line 1 of the file: "
                           "-v names each with its reason.\r\n";
  shown += note;
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("feed.txt").c_str(), 0644), 0);
  const Snapshot before = dir.Snapshot();
  FifoWriter writer(dir.File("feed.txt"), FifoWriter::Opened::AheadOfTheReader);
  RunningProgram run({{BASPACK_PATH, "feed.txt"}, "", dir.path()});
  writer.Write(listing);
  // Every line converted, the program waits for more, its text written out
  // before the wait: count its writes so far.
  ASSERT_TRUE(run.WaitForError("#" + std::to_string(kLines) + "\r\n"));
  const long writes = WriteCalls(run.Pid());
  EXPECT_GE(writes, 0);
  EXPECT_LT(writes, kLines / 100);
  writer.Close();
  const Finished finished = run.Wait();
  EXPECT_EQ(finished.status, 1);
  EXPECT_TRUE(finished.standardError.ends_with(figure + note));
  std::string text = finished.standardError;
  for (size_t at; (at = text.find(figure)) != std::string::npos;) text.erase(at, figure.size());
  // Compared whole, without a diff of a few megabytes.
  EXPECT_TRUE(text == shown)
      << "differs from byte "
      << std::mismatch(shown.begin(), shown.end(), text.begin(), text.end()).first - shown.begin();
  EXPECT_EQ(
      dir.Snapshot(),
      Changed(before, {{"feed.bas", FileEntry(testing_support::Bytes({0x01, 0x08, 0x00, 0x00}))}}));
}

// A terminal that takes no escape sequence (TERM dumb, empty or unset) gets
// plain text: no cursor query, so no wait for an answer that never comes, and
// no placement; its keys still answer.
TEST(Faults, ADumbTerminalGetsPlainText) {
  for (const std::optional<std::string>& term :
       {std::optional<std::string>("dumb"), std::optional<std::string>(""),
        std::optional<std::string>()}) {
    SCOPED_TRACE(term.value_or("(unset)"));
    ScratchDir dir;
    dir.Write("prog.txt", kSampleListing + "x\r\n");
    dir.Write("prog.bas", "old program");
    const Snapshot before = dir.Snapshot();
    testing_support::PseudoTerminalRun run;
    run.arguments = {BASPACK_PATH, "prog.txt"};
    run.directory = dir.path();
    run.keys = "y";
    run.environment = {{"TERM", term}};
    const testing_support::PseudoTerminalFinished done = testing_support::RunInPseudoTerminal(run);
    EXPECT_EQ(done.status, 1);
    EXPECT_EQ(done.written.find('\x1b'), std::string::npos) << done.written;
    EXPECT_NE(done.written.find("(y/n)?\r\n"), std::string::npos) << done.written;
    EXPECT_NE(done.written.find("\aERROR: invalid line or line number out of range #1\r\n"),
              std::string::npos)
        << done.written;
    EXPECT_EQ(dir.Snapshot(), Changed(before, {{"prog.bas", FileEntry(kSampleProgram)}}));
  }
}

}  // namespace
