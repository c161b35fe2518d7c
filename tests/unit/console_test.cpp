// The console over a fake terminal port: the cursor query and the keys
// typed around it, the throttling of progress figures, and key decoding.
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "run/console_sink.h"
#include "run/messages.h"
#include "run/run_frame.h"
#include "stop/stop.h"
#include "tests/support/fake_process.h"
#include "tests/support/fake_terminal.h"

namespace c64 {
namespace {

using std::chrono::milliseconds;
using testing_support::FakeTerminal;
using testing_support::FakeTerminalState;

// The process of the consoles whose break key is never pressed.
testing_support::FakeProcess noBreak;

TEST(ConsoleSetUp, LearnsTheCursorOrWritesAsText) {
  constexpr ConsoleMode kPlaced = ConsoleMode::PlacedTerminal;
  constexpr ConsoleMode kText = ConsoleMode::TextTerminal;
  constexpr ConsoleMode kNone = ConsoleMode::NoTerminal;
  struct Case {
    const char* what;
    ConsoleMode portMode;
    std::optional<ScreenPosition> directCursor;  // from a console API
    std::optional<ScreenPosition> answer;        // in band, after answerDelay
    int answerDelay;
    ConsoleMode mode;
    int cursorRow;
    std::string sent;
  };
  const Case cases[] = {
      {"answer at once", kPlaced, {}, {{40, 12}}, 0, kPlaced, 12, "<ask>"},
      {"answer within the bound", kPlaced, {}, {{1, 3}}, 450, kPlaced, 3, "<ask>"},
      {"answer too late", kPlaced, {}, {{1, 3}}, 800, kText, 0, "<ask>"},
      {"no answer", kPlaced, {}, {}, 0, kText, 0, "<ask>"},
      {"a tall window", kPlaced, {}, {{1, 280}}, 0, kPlaced, 280, "<ask>"},
      {"row beyond the window", kPlaced, {}, {{1, 400}}, 0, kPlaced, 300, "<ask>"},
      {"console API", kPlaced, {{5, 7}}, {}, 0, kPlaced, 7, ""},
      {"background job", kText, {}, {{1, 3}}, 0, kText, 0, ""},
      {"no terminal", kNone, {}, {}, 0, kNone, 0, ""},
  };
  for (const Case& c : cases) {
    FakeTerminalState terminal;
    terminal.window = {80, 300};
    terminal.mode = c.portMode;
    terminal.directCursor = c.directCursor;
    terminal.cursorAnswer = c.answer;
    terminal.answerDelay = milliseconds{c.answerDelay};
    Console console(FakeTerminal(terminal), noBreak);
    EXPECT_EQ(console.Mode(), c.mode) << c.what;
    EXPECT_EQ(console.CursorRow(), c.cursorRow) << c.what;
    EXPECT_EQ(terminal.log, c.sent) << c.what;
    EXPECT_LE(terminal.now - terminal.start, milliseconds{500}) << c.what;
  }
}

// An answer to the cursor query that comes after the bound is never left
// for the shell: it is dropped among the keys, or read at the end of the run
// (waiting at most two seconds after the question).
TEST(ConsoleSetUp, ALateCursorAnswerIsNeverLeft) {
  struct Case {
    const char* what;
    bool keysFromTerminal;
    std::vector<std::pair<std::string, int>> sent;  // bytes and when
    bool readsAKey;                                 // the key y, typed at 1000 ms
    int endsAt;
  };
  const Case cases[] = {
      {"read at the end", true, {{"\x1b[7;1R", 800}}, false, 800},
      {"dropped among the keys", true, {{"\x1b[7;1R", 800}, {"y", 1000}}, true, 1000},
      {"keys from a pipe", false, {{"\x1b[7;1R", 800}}, true, 800},
      {"part of it in time", true, {{"\x1b[7;", 400}, {"1R", 700}}, false, 700},
      {"never answered", true, {}, false, 1200},
  };
  for (const Case& c : cases) {
    FakeTerminalState terminal;
    terminal.keysFromTerminal = c.keysFromTerminal;
    for (const auto& [bytes, at] : c.sent) terminal.TerminalSends(bytes, milliseconds{at});
    terminal.StandardInput("y");
    Console console(FakeTerminal(terminal), noBreak);
    EXPECT_EQ(console.Mode(), ConsoleMode::TextTerminal) << c.what;
    if (c.readsAKey) {
      EXPECT_EQ(console.ReadKey(), 'y') << c.what;
    }
    console.Release();
    EXPECT_TRUE(terminal.terminal.empty()) << c.what;
    EXPECT_EQ(terminal.now - terminal.start, milliseconds{c.endsAt}) << c.what;
  }
}

// Keys typed before the terminal answered are kept, in order, for the next
// key reads, but only when keys come from the terminal.
TEST(ConsoleSetUp, KeysTypedAroundTheAnswerAreKept) {
  FakeTerminalState terminal;
  terminal.TerminalSends("n\x1b[A", milliseconds{0});
  terminal.cursorAnswer = ScreenPosition{1, 9};
  terminal.answerDelay = milliseconds{10};
  terminal.TerminalSends("q", milliseconds{10});
  Console console(FakeTerminal(terminal), noBreak);
  EXPECT_EQ(console.CursorRow(), 9);
  std::vector<int> keys;
  for (int i = 0; i < 4; ++i) keys.push_back(console.ReadKey());
  EXPECT_EQ(keys, (std::vector<int>{'n', 0, 0x48, 'q'}));

  FakeTerminalState piped;
  piped.keysFromTerminal = false;
  piped.TerminalSends("n");
  piped.cursorAnswer = ScreenPosition{1, 9};
  piped.answerDelay = milliseconds{10};
  piped.StandardInput("y");
  Console fromPipe(FakeTerminal(piped), noBreak);
  EXPECT_EQ(fromPipe.ReadKey(), 'y');
  EXPECT_EQ(fromPipe.ReadKey(), 0);  // the end of the standard input
}

// Figures for one row: one written at once, the ones within the interval
// after it held, the last one held always written before other output.
TEST(ConsoleProgress, FiguresAreThrottled) {
  struct Step {
    int atMilliseconds;
    std::string figure;  // empty: other output, the text "x"
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string sent;
  };
  const Case cases[] = {
      {"the first at once, then one per interval",
       {{0, "1%"}, {5, "2%"}, {10, "3%"}, {25, "4%"}, {30, "5%"}},
       "<@4;1>1%<clear>\r\n<@4;1>4%<clear>\r\n<@4;1>5%<clear>\r\n"},
      {"a held figure before other output",
       {{0, "1%"}, {5, "2%"}, {6, ""}},
       "<@4;1>1%<clear>\r\n<@4;1>2%<clear>\r\nx<@6;1>"},
      {"the same figure is not written again",
       {{0, "7%"}, {30, "7%"}, {60, "7%"}},
       "<@4;1>7%<clear>\r\n"},
      {"but again after other output",
       {{0, "7%"}, {30, ""}, {60, "7%"}},
       "<@4;1>7%<clear>\r\nx<@4;1>7%<clear>\r\n<@6;1>"},
  };
  for (const Case& c : cases) {
    FakeTerminalState terminal;
    terminal.cursorAnswer = ScreenPosition{1, 6};
    Console console(FakeTerminal(terminal), noBreak);
    terminal.log.clear();
    for (const Step& step : c.steps) {
      terminal.now = terminal.start + milliseconds{1000 + step.atMilliseconds};
      if (step.figure.empty()) {
        console.Write("x");
      } else {
        console.ShowProgress(4, step.figure);
      }
    }
    console.Release();
    EXPECT_EQ(terminal.log, c.sent + "<restored>") << c.what;
  }
}

// A row outside the window (the cursor row minus 2 at the top) places
// nothing: the figures are written over each other where the cursor stands,
// and the line end comes before the next other output, so that figures
// never scroll the screen.
TEST(ConsoleProgress, ARowAboveTheTopPlacesNothing) {
  FakeTerminalState terminal;
  terminal.cursorAnswer = ScreenPosition{1, 1};
  Console console(FakeTerminal(terminal), noBreak);
  console.ShowProgress(console.CursorRow() - 2, "1%");
  console.ShowProgress(console.CursorRow() - 2, "2%");
  console.PlaceCursor(1, -1);
  console.Write("x");
  console.WriteLineEnd();
  EXPECT_EQ(terminal.log, "<ask>\r1%<clear>\r\r2%<clear>\r\r\nx\r\n");
}

// A figure wider than the window keeps its tail, one column short of a row:
// it never wraps, so it never scrolls the screen.
TEST(ConsoleProgress, AFigureWiderThanTheWindowKeepsItsTail) {
  FakeTerminalState terminal;
  terminal.window = {10, 25};
  terminal.cursorAnswer = ScreenPosition{1, 25};
  Console console(FakeTerminal(terminal), noBreak);
  console.ShowProgress(23, "converting file: 100%");
  EXPECT_EQ(terminal.log, "<ask><@23;1>ile: 100%<clear>\r\n");
}

// Without placement each figure is a line of its own, written only when its
// text changed.
TEST(ConsoleProgress, WithoutPlacementChangedFiguresAreLines) {
  FakeTerminalState terminal;
  terminal.mode = ConsoleMode::TextTerminal;
  Console console(FakeTerminal(terminal), noBreak);
  for (const char* figure : {"1%", "1%", "2%", "2%", "100%"}) console.ShowProgress(4, figure);
  EXPECT_EQ(terminal.log, "1%\r\n2%\r\n100%\r\n");
}

// Without a terminal (a log, a pipe) a conversion writes its last figure when
// it ends, and before that one a second at most: one line per file, however
// many messages come between.
TEST(ConsoleProgress, WithoutATerminalOneFigureASecondAndTheLast) {
  struct Step {
    int atMilliseconds;
    const char* figure;  // empty: a message; "end": the conversion's end
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string sent;
  };
  const Case cases[] = {
      {"a quick run: the last figure alone",
       {{0, "1%"}, {10, "2%"}, {20, ""}, {30, "100%"}, {40, "end"}},
       "x\r\n100%\r\n"},
      {"a slow run: one a second",
       {{0, "1%"}, {999, "2%"}, {1000, "3%"}, {1500, "4%"}, {2100, "5%"}, {2200, "end"}},
       "3%\r\n5%\r\n"},
      {"the last figure already written is not written again",
       {{0, "1%"}, {1000, "100%"}, {1100, "end"}},
       "100%\r\n"},
      {"a second conversion counts its second anew",
       {{0, "50%"}, {100, "end"}, {5000, "1%"}, {5100, "end"}},
       "50%\r\n1%\r\n"},
      {"one line per file, also where two read alike",
       {{0, "100%"}, {10, "end"}, {20, "100%"}, {30, "end"}},
       "100%\r\n100%\r\n"},
  };
  for (const Case& c : cases) {
    FakeTerminalState terminal;
    terminal.mode = ConsoleMode::NoTerminal;
    Console console(FakeTerminal(terminal), noBreak);
    for (const Step& step : c.steps) {
      terminal.now = terminal.start + std::chrono::milliseconds{1000 + step.atMilliseconds};
      const std::string_view figure = step.figure;
      if (figure.empty()) {
        console.Write("x");
        console.WriteLineEnd();
      } else if (figure == "end") {
        console.EndProgress();
      } else {
        console.ShowProgress(4, figure);
      }
    }
    console.FlushHeld();
    EXPECT_EQ(terminal.log, c.sent) << c.what;
  }
}

// At the end of a run the cursor goes to column 1 below the lowest row that
// holds a character of the run, so that the shell's prompt covers none of it.
TEST(ConsoleEnd, LeavesTheCursorBelowTheRunsText) {
  struct Case {
    const char* what;
    ScreenPosition start;
    std::function<void(Console&)> run;
    std::string sent;  // after the query, up to the restore
  };
  const Case cases[] = {
      {"already below", {1, 1}, [](Console& c) { c.Write("ab\r\n"); }, "ab\r\n"},
      {"line ends alone do not count", {1, 3}, [](Console& c) { c.Write("\r\n\r\n"); }, "\r\n\r\n"},
      {"placed above the text",
       {1, 1},
       [](Console& c) {
         c.Write("ab\r\ncd\r\n");
         c.PlaceCursor(1, 1);
       },
       "ab\r\ncd\r\n<@1;1><@3;1>"},
      {"below the text but not in column 1",
       {1, 1},
       [](Console& c) {
         c.Write("ab");
         c.PlaceCursor(7, 4);
       },
       "ab<@4;7><@2;1>"},
      {"text on the last row scrolls by one", {1, 5}, [](Console& c) { c.Write("ab"); }, "ab\r\n"},
      {"placed above text on the last row",
       {1, 5},
       [](Console& c) {
         c.Write("ab");
         c.PlaceCursor(1, 2);
       },
       "ab<@2;1><@5;1>\r\n"},
      {"text moves up as the screen scrolls",
       {1, 5},
       [](Console& c) {
         c.Write("ab\r\n\r\n");
         c.PlaceCursor(1, 2);
       },
       "ab\r\n\r\n<@2;1><@4;1>"},
      {"a row filled to the last column",
       {1, 1},
       [](Console& c) { c.Write(std::string(80, 'x')); },
       std::string(80, 'x') + "<wrap>"},
      {"a text cut inside a character",
       {1, 1},
       [](Console& c) { c.Write("ab\xe6\xbc"); },
       "ab\xe6\xbc<@2;1>"},
      {"a wide character filling the row",
       {1, 1},
       [](Console& c) { c.Write(std::string(78, 'x') + "\xe6\xbc\xa2"); },
       std::string(78, 'x') + "\xe6\xbc\xa2<wrap>"},
  };
  for (const Case& c : cases) {
    FakeTerminalState terminal;
    terminal.window = {80, 5};
    terminal.cursorAnswer = c.start;
    Console console(FakeTerminal(terminal), noBreak);
    c.run(console);
    console.Release();
    EXPECT_EQ(terminal.log, "<ask>" + c.sent + "<restored>") << c.what;
  }
}

TEST(ConsoleEnd, NothingIsPlacedWithoutPlacement) {
  for (const ConsoleMode mode : {ConsoleMode::NoTerminal, ConsoleMode::TextTerminal}) {
    FakeTerminalState terminal;
    terminal.mode = mode;
    Console console(FakeTerminal(terminal), noBreak);
    console.Write("ab");
    console.ClearToRowEnd();
    console.Release();
    EXPECT_EQ(terminal.log, "ab<restored>");
  }
}

// Whatever bytes a run writes, no control byte but BEL, BS, CR and LF, and no
// DEL, reaches the terminal: each arrives as '?', and the rest as they are.
TEST(ConsoleOutput, ControlBytesNeverReachTheTerminal) {
  for (const ConsoleMode mode : {ConsoleMode::NoTerminal, ConsoleMode::PlacedTerminal}) {
    FakeTerminalState terminal;
    terminal.mode = mode;
    terminal.cursorAnswer = ScreenPosition{1, 1};
    terminal.window = {300, 25};  // no wrap inside the text
    Console console(FakeTerminal(terminal), noBreak);
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    const size_t before = terminal.log.size();
    console.Write(everyByte);
    console.Release();
    const std::string sent = terminal.log.substr(before);
    ASSERT_GE(sent.size(), 256u);
    for (int byte = 0; byte < 256; ++byte) {
      const bool harmless = (byte >= 0x20 && byte != 0x7F) || byte == 0x07 || byte == 0x08 ||
                            byte == 0x0A || byte == 0x0D;
      if (byte == 0x0A || byte == 0x0D) continue;  // they move the cursor: checked elsewhere
      EXPECT_EQ(sent.find(static_cast<char>(byte)) != std::string::npos, harmless) << byte;
    }
  }
}

// Figures and invalid-line messages clear the rest of their row, unless
// their text filled it.
TEST(ConsoleEnd, MessagesClearTheRestOfTheirRow) {
  FakeTerminalState terminal;
  terminal.cursorAnswer = ScreenPosition{1, 3};
  Console console(FakeTerminal(terminal), noBreak);
  ConsoleSink conversion(console, 1, nullptr, nullptr);
  Event invalid;
  invalid.kind = Event::Kind::InvalidLine;
  invalid.errorCount = 3;
  conversion.Report(invalid);
  console.Write(std::string(80, 'x'));  // a full row
  console.ClearToRowEnd();
  EXPECT_EQ(terminal.log, "<ask>\aERROR: invalid line or line number out of range #3<clear>\r\n" +
                              std::string(80, 'x') + "<wrap>");
}

TEST(ConsoleKeys, KeysAreDecoded) {
  struct Case {
    const char* what;
    bool keysFromTerminal;
    std::string bytes;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"a character", true, "y", {'y', 0}},
      {"a cursor key", true, "\x1b[A", {0, 0x48, 0}},
      {"a function key", true, "\x1bOP", {0, 0x3B, 0}},
      {"a modified key", true, "\x1b[15;2~", {0, 0x3F, 0}},
      {"an unknown sequence", true, "\x1b[99~y", {0, 0, 'y'}},
      {"a lone Esc", true, "\x1b", {27, 0}},
      {"Esc from a pipe is a byte", false, "\x1b[A", {27, '[', 'A', 0}},
      {"the end of the input reads as 0", false, "", {0, 0}},
  };
  for (const Case& c : cases) {
    FakeTerminalState terminal;
    terminal.mode = ConsoleMode::NoTerminal;
    terminal.keysFromTerminal = c.keysFromTerminal;
    if (c.keysFromTerminal) {
      terminal.TerminalSends(c.bytes);
    } else {
      terminal.StandardInput(c.bytes);
    }
    Console console(FakeTerminal(terminal), noBreak);
    std::vector<int> keys;
    for (size_t i = 0; i < c.keys.size(); ++i) keys.push_back(console.ReadKey());
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

// A console API reports keys without a character as scan codes: the read
// gives 0 and the next one the scan code at once.
TEST(ConsoleKeys, ScanCodesFromAConsoleApi) {
  FakeTerminalState terminal;
  terminal.directCursor = ScreenPosition{1, 1};
  terminal.TerminalSendsScanCode(0x47);
  terminal.TerminalSends("y");
  Console console(FakeTerminal(terminal), noBreak);
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.ReadKey(), 0x47);
  EXPECT_EQ(console.ReadKey(), 'y');
}

TEST(ConsoleKeys, CtrlCEndsTheRunAtAKeyRead) {
  struct Case {
    const char* what;
    bool requestBreak;  // as the signal handler does
    std::string bytes;
  };
  const Case cases[] = {
      {"Ctrl-C read as a key", false, "\x03y"},
      {"SIGINT during the wait", true, "y"},
  };
  for (const Case& c : cases) {
    FakeTerminalState terminal;
    terminal.mode = ConsoleMode::NoTerminal;
    terminal.TerminalSends(c.bytes, milliseconds{100});
    testing_support::FakeProcess process;
    if (c.requestBreak) terminal.InterruptNextKeyWait(&process);
    Console console(FakeTerminal(terminal), process);
    EXPECT_THROW(console.ReadKey(), BreakKey) << c.what;
    EXPECT_EQ(terminal.log, "^C\r\n") << c.what;
    EXPECT_EQ(terminal.discards, 1) << c.what;
    EXPECT_FALSE(process.breakRequested);
  }
}

}  // namespace
}  // namespace c64
