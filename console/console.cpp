#include "console/console.h"

#include "console/cursor_query.h"
#include "stop/stop.h"

namespace c64 {

Console::Console(std::unique_ptr<TerminalPort> port, ProcessPort& process)
    : port_(std::move(port)),
      process_(process),
      screen_(*port_),
      figures_(screen_, *port_),
      keys_(*port_, [this] { CheckBreak(); }) {
  if (port_->Mode() != ConsoleMode::PlacedTerminal) return;
  const WindowSize window = port_->Window();
  const CursorAnswer answer = AskCursorPosition(*port_, window);
  // Keys typed on the terminal count only when the keys come from there.
  if (port_->KeysFromTerminal()) keys_.KeepTypedAhead(answer.otherBytes);
  if (answer.position) screen_.StartPlacement(window, *answer.position);
  if (answer.lateAnswerAskedAt) {
    lateAnswerAskedAt_ = answer.lateAnswerAskedAt;
    if (port_->KeysFromTerminal()) {
      keys_.ExpectLateCursorAnswer();
    } else {
      lateAnswerStart_ = answer.otherBytes;
    }
  }
}

Console::~Console() {
  Release();
}

// Placed for as long as the cursor model follows the screen; a terminal
// without it is written as text.
ConsoleMode Console::Mode() const {
  if (screen_.Placed()) return ConsoleMode::PlacedTerminal;
  return port_->Mode() == ConsoleMode::NoTerminal ? ConsoleMode::NoTerminal
                                                  : ConsoleMode::TextTerminal;
}

void Console::CheckBreak() {
  if (process_.BreakRequested()) ActOnBreak();
}

void Console::ActOnBreak() {
  AcknowledgeBreak();
  throw BreakKey{};
}

void Console::AcknowledgeBreak() {
  if (!brokeOff_) {
    brokeOff_ = true;
    keys_.DiscardTypedAhead();
    figures_.WriteHeld();
    figures_.NoteOtherOutput();
    screen_.Write("^C\r\n");
    // Written while the break is still flagged, so that an output that
    // takes nothing (a full pipe nobody reads) does not hold up the end.
    screen_.Flush();
  }
  process_.ClearBreak();
}

// After a resize, or a stop and a continue (the shell wrote in between), the
// cursor model no longer knows the screen: the rest of the run is written as
// text comes, from a fresh line, so that nothing on the screen is written
// over.
void Console::FollowScreenChanges() {
  if (!screen_.Placed() || !port_->ScreenMayHaveChanged()) return;
  if (screen_.StopPlacement()) screen_.Write("\r\n");
}

void Console::BeforeOutput() {
  CheckBreak();
  FollowScreenChanges();
  figures_.WriteHeldBeforeOutput();
  figures_.NoteOtherOutput();
}

void Console::EndProgress() {
  CheckBreak();
  figures_.EndConversion();
}

void Console::Write(std::string_view text) {
  BeforeOutput();
  screen_.Write(text);
  unflushedBytes_ += text.size();
}

void Console::WriteLineEnd() {
  Write("\r\n");
  FlushNowAndThen();
}

void Console::FlushNowAndThen() {
  if (unflushedBytes_ < kFlushBytes && port_->Now() - lastFlush_ < kFlushInterval) return;
  FlushHeld();
}

void Console::FlushHeld() {
  unflushedBytes_ = 0;
  lastFlush_ = port_->Now();
  screen_.Flush();
}

void Console::ClearToRowEnd() {
  BeforeOutput();
  screen_.ClearToRowEnd();
}

void Console::PlaceCursor(int column, int row) {
  BeforeOutput();
  screen_.Place(column, row);
}

void Console::ShowProgress(int row, std::string_view figure) {
  CheckBreak();
  FollowScreenChanges();
  figures_.Show(row, figure);
}

uint8_t Console::ReadKey() {
  CheckBreak();
  FollowScreenChanges();
  figures_.WriteHeld();
  screen_.Flush();
  const std::optional<uint8_t> key = keys_.Read();
  if (!key) ActOnBreak();
  return *key;
}

void Console::LendTerminalForInput() {
  if (Mode() == ConsoleMode::NoTerminal) return;
  figures_.WriteHeld();
  screen_.LeaveCursorBelowText();
  screen_.StopPlacement();
  FlushHeld();
  port_->LendForInput();
}

void Console::DiscardTypedAhead() {
  CheckBreak();
  keys_.DiscardBeforeQuestion();
}

void Console::Release() {
  if (released_) return;
  released_ = true;
  FollowScreenChanges();
  figures_.WriteHeld();
  screen_.LeaveCursorBelowText();
  screen_.Flush();
  // Still in the run's mode, so that the answer is read whole.
  if (lateAnswerAskedAt_ && (!port_->KeysFromTerminal() || keys_.LateCursorAnswerDue())) {
    const std::string received =
        port_->KeysFromTerminal() ? keys_.TakeTypedAhead() : lateAnswerStart_;
    DropLateCursorAnswer(*port_, received, *lateAnswerAskedAt_ + kLateCursorAnswerWait);
  }
  port_->Restore();
}

}  // namespace c64
