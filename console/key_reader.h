// Keys as the console reads them: keys typed ahead first, in order; a key
// that sends an escape sequence read whole, giving 0 and then its PC scan
// code; a key source that has ended giving 0. Keys that do not come from the
// terminal skip CR and LF, so that each line piped in answers one question.
// Nothing here writes.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ports/terminal_port.h"

namespace c64 {

class KeyReader {
 public:
  // Bytes of one key sequence arrive together; a lone Esc has nothing behind it.
  static constexpr std::chrono::milliseconds kSequenceWait{50};

  // `checkBreak` is called when a signal ended a wait, to act on the break key.
  KeyReader(TerminalPort& port, std::function<void()> checkBreak)
      : port_(port), checkBreak_(std::move(checkBreak)) {}

  // Bytes the terminal sent before they were asked for: read before the port.
  void KeepTypedAhead(std::string_view bytes);
  void DiscardTypedAhead();
  // Before a question: the keys typed ahead go, but a scan code due after a
  // function key's 0 still answers, as that key's second half.
  void DiscardBeforeQuestion();
  // The bytes typed ahead and not read, handed over.
  std::string TakeTypedAhead();

  // The answer to the cursor query may still come among the keys: it is
  // dropped there, once.
  void ExpectLateCursorAnswer() { lateCursorAnswerDue_ = true; }
  bool LateCursorAnswerDue() const { return lateCursorAnswerDue_; }

  // The next key; nullopt for the break key read as a byte (Ctrl-C).
  std::optional<uint8_t> Read();

 private:
  // What one key as the terminal sent it turned out to be.
  struct Decoded {
    enum class Kind : uint8_t { Key, BreakKey, CursorAnswer } kind = Kind::Key;
    uint8_t code = 0;
  };
  Decoded ReadOne();

  // The next byte or scan code; nullopt when none came in `wait`, or the
  // source ended.
  std::optional<KeyInput> Next(std::optional<std::chrono::milliseconds> wait);

  TerminalPort& port_;
  std::function<void()> checkBreak_;
  std::deque<uint8_t> typedAhead_;
  std::optional<uint8_t> scanCodeDue_;
  bool ended_ = false;
  bool lateCursorAnswerDue_ = false;
};

}  // namespace c64
