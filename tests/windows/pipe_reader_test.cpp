#include "platform/windows/pipe_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "platform/windows/interrupts.h"
#include "stop/stop.h"

namespace c64::windows {
namespace {

class Pipe {
 public:
  Pipe() { ::CreatePipe(&read_, &write_, nullptr, 0); }
  ~Pipe() {
    ::CloseHandle(read_);
    CloseWriter();
  }
  void Send(const char* bytes) {
    DWORD wrote = 0;
    ::WriteFile(write_, bytes, static_cast<DWORD>(std::strlen(bytes)), &wrote, nullptr);
  }
  void CloseWriter() {
    if (write_ != nullptr) ::CloseHandle(write_);
    write_ = nullptr;
  }
  HANDLE ReadEnd() const { return read_; }

 private:
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

TEST(PipeReader, WaitsTakesBytesInPiecesAndSeesTheEnd) {
  Pipe pipe;
  PipeReader reader(pipe.ReadEnd());
  char byte = 0;
  size_t got = 0;
  DWORD error = 0;
  EXPECT_EQ(reader.Read(&byte, 1, 50, got, error), PipeReader::Outcome::TimedOut);
  pipe.Send("ab");
  ::Sleep(50);
  // The read that timed out goes on and ends before it is asked for again; the
  // read after it waits for an end of its own.
  ASSERT_EQ(reader.Read(&byte, 1, INFINITE, got, error), PipeReader::Outcome::Read);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(byte, 'a');
  ASSERT_EQ(reader.Read(&byte, 1, INFINITE, got, error), PipeReader::Outcome::Read);
  EXPECT_EQ(byte, 'b');
  pipe.CloseWriter();
  ASSERT_EQ(reader.Read(&byte, 1, INFINITE, got, error), PipeReader::Outcome::Read);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

// A standard input made non-blocking answers "no data" until its writer
// sends: the key is waited for, not taken as the end.
TEST(PipeReader, ANonBlockingPipeIsWaitedFor) {
  Pipe pipe;
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  ASSERT_TRUE(::SetNamedPipeHandleState(pipe.ReadEnd(), &mode, nullptr, nullptr));
  PipeReader reader(pipe.ReadEnd());
  std::thread typed([&pipe] {
    ::Sleep(100);
    pipe.Send("y");
  });
  char byte = 0;
  size_t got = 0;
  DWORD error = 0;
  ASSERT_EQ(reader.Read(&byte, 1, 5000, got, error), PipeReader::Outcome::Read);
  typed.join();
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(byte, 'y');
  pipe.CloseWriter();
  ASSERT_EQ(reader.Read(&byte, 1, 5000, got, error), PipeReader::Outcome::Read);
  EXPECT_EQ(got, 0u);  // the end, once the writer has gone
}

TEST(PipeReader, TheBreakKeyEndsTheWaitAndTheReadGoesOn) {
  CatchInterrupts(nullptr);
  Pipe pipe;
  PipeReader reader(pipe.ReadEnd());
  std::thread pressed([] {
    ::Sleep(50);
    RequestBreak();
    ::SetEvent(BreakEvent());  // as the control handler does
  });
  char byte = 0;
  size_t got = 0;
  DWORD error = 0;
  EXPECT_EQ(reader.Read(&byte, 1, INFINITE, got, error), PipeReader::Outcome::BreakKey);
  pressed.join();
  ClearBreak();
  pipe.Send("y");
  ASSERT_EQ(reader.Read(&byte, 1, 5000, got, error), PipeReader::Outcome::Read);
  EXPECT_EQ(byte, 'y');
}

TEST(PipeReader, GoesWhileAReadWaits) {
  Pipe pipe;
  {
    PipeReader reader(pipe.ReadEnd());
    char byte = 0;
    size_t got = 0;
    DWORD error = 0;
    EXPECT_EQ(reader.Read(&byte, 1, 10, got, error), PipeReader::Outcome::TimedOut);
    EXPECT_TRUE(reader.Waiting());
  }
  pipe.Send("z");  // the abandoned read ends and frees what it shared
  ::Sleep(50);
}

}  // namespace
}  // namespace c64::windows
