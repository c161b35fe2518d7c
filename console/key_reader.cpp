/*
 * Turns what the terminal port delivers into single key values. Read repeats ReadOne until it has
 * a key or a break; ReadOne draws its input through Next, which empties the typed-ahead queue
 * before it asks the port. A key without a character takes two reads, with scanCodeDue_ carrying
 * its code from the first to the second.
 */
#include "console/key_reader.h"

#include <string>

#include "console/characters.h"
#include "console/cursor_query.h"
#include "console/key_sequences.h"

namespace c64 {

void KeyReader::KeepTypedAhead(std::string_view bytes) {
  typedAhead_.insert(typedAhead_.end(), bytes.begin(), bytes.end());
}

void KeyReader::DiscardTypedAhead() {
  typedAhead_.clear();
  // The second half of a key already begun goes too, or the next read would give a scan code with
  // no 0 before it.
  scanCodeDue_.reset();
  port_.DiscardTypedAhead();
}

void KeyReader::DiscardBeforeQuestion() {
  if (!port_.KeysFromTerminal()) return;  // piped answers are meant for the questions
  typedAhead_.clear();
  port_.DiscardTypedAhead();
}

std::string KeyReader::TakeTypedAhead() {
  std::string bytes(typedAhead_.begin(), typedAhead_.end());
  typedAhead_.clear();
  return bytes;
}

std::optional<KeyInput> KeyReader::Next(std::optional<std::chrono::milliseconds> wait) {
  if (!typedAhead_.empty()) {
    const uint8_t byte = typedAhead_.front();
    typedAhead_.pop_front();
    return KeyInput{KeyInput::Kind::Byte, byte};
  }
  // Once ended_ is set the port is not asked again, and ReadOne turns the empty result into 0.
  while (!ended_) {
    const KeyInput input = port_.ReadKey(wait);
    switch (input.kind) {
      case KeyInput::Kind::Byte:
      case KeyInput::Kind::ScanCode:
        return input;
      case KeyInput::Kind::Interrupted:
        // This throws when a break is flagged; otherwise the wait starts again at its full length.
        checkBreak_();
        continue;
      case KeyInput::Kind::TimedOut:
        return std::nullopt;
      case KeyInput::Kind::Ended:
        ended_ = true;  // end of input, or an input that cannot be read
        break;
    }
  }
  return std::nullopt;
}

std::optional<uint8_t> KeyReader::Read() {
  for (;;) {
    const Decoded decoded = ReadOne();
    switch (decoded.kind) {
      case Decoded::Kind::Key:
        return decoded.code;
      case Decoded::Kind::BreakKey:
        return std::nullopt;
      case Decoded::Kind::CursorAnswer:
        continue;  // not a key: the next one answers
    }
  }
}

KeyReader::Decoded KeyReader::ReadOne() {
  if (scanCodeDue_) {
    const uint8_t code = *scanCodeDue_;
    scanCodeDue_.reset();
    return {Decoded::Kind::Key, code};
  }
  std::optional<KeyInput> key = Next(std::nullopt);
  // An answer piped in is a line: its line end answers nothing.
  while (key && !port_.KeysFromTerminal() && key->kind == KeyInput::Kind::Byte &&
         (key->value == kCarriageReturn || key->value == kLineFeed)) {
    key = Next(std::nullopt);
  }
  if (!key) return {Decoded::Kind::Key, 0};
  if (key->kind == KeyInput::Kind::ScanCode) {
    scanCodeDue_ = key->value;
    return {Decoded::Kind::Key, 0};
  }
  // Tested before the key source is, so a piped Ctrl-C breaks as well.
  if (key->value == kCtrlC) return {Decoded::Kind::BreakKey, 0};
  if (key->value != kEscape || !port_.KeysFromTerminal()) return {Decoded::Kind::Key, key->value};

  std::string sequence;
  // Each byte gets its own wait. For ESC [ 1 ; 5 A the loop stops at A, and "[1;5A" gives 0, then
  // kScanUp.
  while (!IsCompleteKeySequence(sequence)) {
    const std::optional<KeyInput> next = Next(kSequenceWait);
    if (!next || next->kind != KeyInput::Kind::Byte) break;
    sequence += static_cast<char>(next->value);
  }
  if (sequence.empty()) return {Decoded::Kind::Key, kEscape};
  // Looked for only while an answer is due, as it has the form of a key sequence.
  if (lateCursorAnswerDue_ && IsCursorAnswer(sequence)) {
    lateCursorAnswerDue_ = false;
    return {Decoded::Kind::CursorAnswer, 0};
  }
  scanCodeDue_ = ScanCodeOf(sequence);
  return {Decoded::Kind::Key, 0};
}

}  // namespace c64
