// Runs that meet: many at once onto one disk image, a run held at its input
// or at a question while others go on, a folder whose lock another program
// holds, and fatal signals at any moment of runs that replace their outputs.
// Whatever the timing, every run that reports success has its file on the
// image, and every other file is complete or untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/d64/disk_image.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace d64 = c64::d64;
using testing_support::Finished;
using testing_support::NoTerminalRun;
using testing_support::RunningProgram;
using testing_support::RunWithoutTerminal;
using testing_support::ScratchDir;

// Whether the run converting into `programName` has made its temporary, within
// ten seconds: it is past its questions then, converting. (Without a terminal
// the figure comes only when the conversion ends.)
bool WaitForConversion(const ScratchDir& dir, const std::string& programName) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().starts_with(programName + ".")) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void Sleep(double seconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(seconds * 1e6)));
}

// A short listing of its own for program `n`.
std::string ListingOf(int n) {
  return "10 print \"program " + std::to_string(n) + "\"\r\n20 goto 10\r\n";
}

// The program BASPACK packs from `listing`, run alone.
std::string PackedAlone(const std::string& listing) {
  ScratchDir dir;
  dir.Write("alone.txt", listing);
  EXPECT_EQ(RunWithoutTerminal({{BASPACK_PATH, "alone.txt"}, "", dir.path()}).status, 0);
  return dir.Read("alone.bas");
}

// What a held input gives first, before ListingOf(2), so that the run reads
// the image and then waits.
constexpr std::string_view kFirstLine = "5 rem\r\n";
std::string HeldListing() {
  return std::string(kFirstLine) + ListingOf(2);
}

// The bytes of the file `name` on `image`, or "(missing)".
std::string FileOnImage(const std::string& image, std::string_view name) {
  const d64::Directory directory = d64::ReadDirectory(image);
  EXPECT_EQ(directory.fault.kind, d64::ImageFault::Kind::None);
  const auto entry = d64::FindEntry(directory, name);
  return entry ? d64::ReadFile(image, *entry).bytes : "(missing)";
}

std::string ImageWith(std::string_view name, std::string_view bytes) {
  const d64::PutResult put = d64::PutFile(d64::FormatImage("SHARED", "00"), name, bytes);
  EXPECT_EQ(put.outcome, d64::PutResult::Outcome::Written);
  return put.image;
}

// The input of a run given through a FIFO that the test writes when it likes.
class HeldInput {
 public:
  HeldInput(const ScratchDir& dir, const std::string& name) : path_(dir.File(name)) {
    ::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(::mkfifo(path_.c_str(), 0644), 0);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);  // never waits; the run's open does not either
    EXPECT_GE(fd_, 0);
  }
  ~HeldInput() { Release(""); }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  void Write(std::string_view bytes) const {
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Writes `bytes` and closes the writing end: the run reads to its end.
  void Release(std::string_view bytes) {
    if (fd_ < 0) return;
    Write(bytes);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Many runs at once, each putting its own program onto one image (which holds
// a file before them): every run succeeds and every file is there.
TEST(ConcurrentRuns, ManyRunsOntoOneImageKeepEveryFile) {
  constexpr int kRuns = 20;
  ScratchDir dir;
  dir.Write("disk.d64", ImageWith("OLD", "\x01\x08old"));
  for (int n = 0; n < kRuns; ++n) dir.Write("p" + std::to_string(n) + ".txt", ListingOf(n));
  std::vector<std::unique_ptr<RunningProgram>> runs;
  for (int n = 0; n < kRuns; ++n) {
    runs.push_back(std::make_unique<RunningProgram>(NoTerminalRun{
        {BASPACK_PATH, "-d", "disk.d64", "p" + std::to_string(n) + ".txt"}, "", dir.path()}));
  }
  for (size_t n = 0; n < runs.size(); ++n) EXPECT_EQ(runs[n]->Wait(30).status, 0) << n;
  const std::string image = dir.Read("disk.d64");
  EXPECT_EQ(FileOnImage(image, "OLD"), "\x01\x08old");
  for (int n = 0; n < kRuns; ++n) {
    EXPECT_EQ(FileOnImage(image, "P" + std::to_string(n)), PackedAlone(ListingOf(n))) << n;
  }
}

// A run that read the image long ago (held at its input, or at the question
// about a file of its name) puts its program onto the image as it is when it
// writes, with the file that another run put there meanwhile.
TEST(ConcurrentRuns, ARunHeldWhileAnotherWritesKeepsTheOthersFile) {
  enum class Held { AtItsInput, AtTheQuestion };
  for (const Held held : {Held::AtItsInput, Held::AtTheQuestion}) {
    SCOPED_TRACE(held == Held::AtItsInput ? "at its input" : "at the question");
    ScratchDir dir;
    dir.Write("disk.d64", ImageWith("GAME", "\x01\x08old game"));
    dir.Write("other.txt", ListingOf(1));
    std::unique_ptr<HeldInput> input;
    std::unique_ptr<HeldInput> keys;
    NoTerminalRun first{{BASPACK_PATH, "-d", "disk.d64", "game.txt"}, "y", dir.path()};
    if (held == Held::AtItsInput) {
      input = std::make_unique<HeldInput>(dir, "game.txt");
    } else {
      dir.Write("game.txt", ListingOf(2));
      keys = std::make_unique<HeldInput>(dir, "keys");
      first.standardInputFile = dir.File("keys");
    }
    RunningProgram waiting(first);
    if (held == Held::AtItsInput) {
      // Its first line read, the image read and the question answered.
      input->Write(kFirstLine);
      ASSERT_TRUE(WaitForConversion(dir, "game.bas"));
    } else {
      ASSERT_TRUE(waiting.WaitForError("Shall it be overwritten (y/n)?"));
    }
    const Finished other =
        RunWithoutTerminal({{BASPACK_PATH, "-d", "disk.d64", "other.txt"}, "", dir.path()});
    EXPECT_EQ(other.status, 0);
    if (input) input->Release(ListingOf(2));
    if (keys) keys->Release("y");
    EXPECT_EQ(waiting.Wait(10).status, 0);
    const std::string image = dir.Read("disk.d64");
    EXPECT_EQ(FileOnImage(image, "GAME"),
              PackedAlone(held == Held::AtItsInput ? HeldListing() : ListingOf(2)));
    EXPECT_EQ(FileOnImage(image, "OTHER"), PackedAlone(ListingOf(1)));
  }
}

// A file of the run's name that another run put on the image after it looked
// is asked about before it is replaced: a no keeps it.
TEST(ConcurrentRuns, AFileOfTheNameThatCameMeanwhileIsAskedAbout) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "y" : "n");
    ScratchDir dir;
    dir.Write("disk.d64", d64::FormatImage("SHARED", "00"));
    ScratchDir elsewhere;
    elsewhere.Write("game.txt", ListingOf(1));
    HeldInput input(dir, "game.txt");
    RunningProgram waiting(
        {{BASPACK_PATH, "-d", "disk.d64", "game.txt"}, replace ? "y" : "n", dir.path()});
    input.Write(kFirstLine);
    ASSERT_TRUE(WaitForConversion(dir, "game.bas"));
    const std::string image = dir.File("disk.d64");
    EXPECT_EQ(
        RunWithoutTerminal({{BASPACK_PATH, "-d", image, "game.txt"}, "", elsewhere.path()}).status,
        0);
    input.Release(ListingOf(2));
    const Finished run = waiting.Wait(10);
    EXPECT_EQ(run.status, replace ? 0 : 1);  // a no: the program written, the image not
    EXPECT_NE(run.standardError.find("File `GAME` exists on `disk.d64`. Shall it be overwritten"),
              std::string::npos)
        << run.standardError;
    EXPECT_EQ(FileOnImage(dir.Read("disk.d64"), "GAME"),
              PackedAlone(replace ? HeldListing() : ListingOf(1)));
    EXPECT_EQ(dir.Read("game.bas"), PackedAlone(HeldListing()));
  }
}

// Another program holds the folder's lock: the run says what it waits for,
// goes on once the lock is given up, and Ctrl-C still ends the wait with
// every file as it was.
TEST(ConcurrentRuns, ARunWaitingForAFoldersLockSaysSo) {
  for (const bool breakKey : {false, true}) {
    SCOPED_TRACE(breakKey ? "Ctrl-C" : "the lock given up");
    ScratchDir dir;
    dir.Write("w.txt", ListingOf(1));
    dir.Write("w.bas", "old program");
    dir.Write("w.out", "old listing");
    const auto before = dir.Snapshot();
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    RunningProgram run({{BASPACK_PATH, "-o", "w.txt"}, "yy", dir.path()});
    const std::string waiting = "Waiting for the folder `.`, which another program holds locked...";
    EXPECT_TRUE(run.WaitForError(waiting)) << run.StandardErrorSoFar();
    Sleep(0.2);
    EXPECT_EQ(dir.Snapshot().size(), before.size() + 2);  // the two temporaries, waiting
    if (breakKey) {
      run.Signal(SIGINT);
      EXPECT_EQ(run.Wait(5).status, 255);
      EXPECT_EQ(dir.Snapshot(), before);
      ::close(folder);
    } else {
      ::close(folder);
      const Finished done = run.Wait(5);
      EXPECT_EQ(done.status, 0);
      // Said once, on a line of its own.
      EXPECT_NE(done.standardError.find("\r\n" + waiting + "\r\n"), std::string::npos);
      EXPECT_EQ(done.standardError.find(waiting), done.standardError.rfind(waiting));
      EXPECT_EQ(dir.Read("w.bas"), PackedAlone(ListingOf(1)));
      EXPECT_EQ(dir.Snapshot().size(), before.size());
    }
  }
}

// Every fatal signal at a random moment of runs that replace a program, its
// accepted lines and a disk image: each file is afterwards either as it was
// or as the run makes it, no temporary and no second name stays, whatever
// the moment.
TEST(ConcurrentRuns, FatalSignalsAtRandomMomentsLeaveNothingBehind) {
  // (None that dumps a core, which would be a file of its own in the folder.)
  const int signals[] = {SIGHUP, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGRTMIN};
  constexpr int kRunsEach = 12;
  ScratchDir made;
  std::string listing;
  for (int line = 1; line <= 600; ++line) {
    listing += std::to_string(line) + " print \"" +
               std::string(40, static_cast<char>('a' + line % 26)) + "\"\r\n";
  }
  made.Write("s.txt", listing);
  // The moments cover a whole run, as long as a run takes on this machine now.
  const auto runStarted = std::chrono::steady_clock::now();
  ASSERT_EQ(
      RunWithoutTerminal({{BASPACK_PATH, "-o", "-d", "s.d64", "s.txt"}, "", made.path()}).status,
      0);
  const double runSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - runStarted).count();
  const std::string old[] = {"old program", "old lines", ImageWith("OTHER", "\x01\x08x")};
  const char* names[] = {"s.bas", "s.out", "s.d64"};
  const std::string fresh[] = {made.Read("s.bas"), made.Read("s.out")};
  ScratchDir dir;
  dir.Write("s.txt", listing);
  std::mt19937 random(20240634);
  const auto started = std::chrono::steady_clock::now();
  for (const int signalNumber : signals) {
    for (int run = 0; run < kRunsEach; ++run) {
      SCOPED_TRACE(std::string(strsignal(signalNumber)) + ", run " + std::to_string(run));
      for (int i = 0; i < 3; ++i) dir.Write(names[i], old[i]);
      RunningProgram program({{BASPACK_PATH, "-o", "-d", "s.d64", "s.txt"}, "yyy", dir.path()});
      // From the start of the run to past its end.
      Sleep(std::uniform_real_distribution<double>(0, 1.2 * runSeconds)(random));
      program.Signal(signalNumber);
      const int status = program.Wait(10).status;
      EXPECT_TRUE(status == 0 || status == 128 + signalNumber) << status;
      EXPECT_EQ(dir.Snapshot().size(), 4u);  // s.txt and the three outputs, nothing beside them
      for (int i = 0; i < 2; ++i) {
        const std::string now = dir.Read(names[i]);
        EXPECT_TRUE(now == old[i] || now == fresh[i]) << names[i];
        if (status == 0) {
          EXPECT_EQ(now, fresh[i]) << names[i];
        }
      }
      const std::string image = dir.Read("s.d64");
      EXPECT_TRUE(image == old[2] || (FileOnImage(image, "S") == fresh[0] &&
                                      FileOnImage(image, "OTHER") == "\x01\x08x"));
      // The outputs go in place together: a new program with new lines.
      EXPECT_EQ(dir.Read("s.bas") == fresh[0], dir.Read("s.out") == fresh[1]);
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(40));
}

// The image named as the program or the accepted lines by another spelling,
// or with no name to put on it: refused before anything is made.
TEST(ConcurrentRuns, AnImageThatIsAnOutputOrAFileWithoutANameIsRefused) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  struct Case {
    std::vector<std::string> arguments;
    std::string shows;
  };
  const Case cases[] = {
      {{"-d", dir.File("g.bas"), "g.txt"},
       "ERROR: File `" + dir.File("g.bas") + "` is the same file as `g.bas`!"},
      {{"-d", "sub/../g.bas", "g.txt"}, "ERROR: File `sub/../g.bas` is the same file as `g.bas`!"},
      {{"-d", "sub/../G.BAS", "g.txt"}, "ERROR: File `sub/../G.BAS` is the same file as `g.bas`!"},
      {{"-o", "-d", dir.File("g.out"), "g.txt"},
       "ERROR: File `" + dir.File("g.out") + "` is the same file as `g.out`!"},
      {{"-d", "img.d64", ".txt"}, "ERROR: File `.txt` gives no name for the program on `img.d64`!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[c.arguments.size() - 2]);
    dir.Write(c.arguments.back(), ListingOf(1));
    const auto before = dir.Snapshot();
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), BASPACK_PATH);
    const Finished run = RunWithoutTerminal({arguments, "", dir.path()});
    EXPECT_EQ(run.status, 2);  // refused before anything is made
    EXPECT_NE(run.standardError.find("\a" + c.shows + "\r\n"), std::string::npos)
        << run.standardError;
    EXPECT_EQ(run.standardError.find("converting"), std::string::npos);
    EXPECT_EQ(dir.Snapshot(), before);
  }
}

}  // namespace
