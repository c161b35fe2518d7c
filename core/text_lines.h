// Text files as lines: a line ends at CR LF, at a CR alone or at an LF alone,
// and Ctrl-Z ends the text. Bytes come in pieces of any size; a CR at the end
// of a piece waits for the next piece to see whether an LF follows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace c64 {

// A text line longer than this is not kept: it is read to its end and handed
// on as too long, so memory stays bounded whatever the input.
inline constexpr uint64_t kLongestTextLine = uint64_t{1} << 20;

struct TextLine {
  std::string_view text;      // empty when tooLong
  uint64_t length = 0;        // bytes before the line end
  uint8_t lineEndLength = 0;  // 2 for CR LF, 1 for CR or LF, 0 at the end of the text
  bool tooLong = false;
};

// CR, LF and Ctrl-Z: the bytes at which a line's text stops. Compared byte by
// byte: a search for any of three bytes would look at each byte three times.
constexpr bool EndsText(char c) {
  return c == 0x0D || c == 0x0A || c == 0x1A;
}

class TextLineReader {
 public:
  // Calls `onLine(const TextLine&)` for every line that the bytes complete.
  template <typename OnLine>
  void Feed(std::string_view bytes, OnLine&& onLine);
  // The last line, when it had no line end.
  template <typename OnLine>
  void Finish(OnLine&& onLine);
  // Ctrl-Z was read: what follows it is not part of the text.
  bool TextEnded() const { return textEnded_; }

 private:
  template <typename OnLine>
  void EndLine(uint8_t lineEndLength, OnLine& onLine);

  std::string text_;
  uint64_t length_ = 0;
  bool pendingCr_ = false;
  bool textEnded_ = false;
};

template <typename OnLine>
void TextLineReader::EndLine(uint8_t lineEndLength, OnLine& onLine) {
  const bool tooLong = length_ > kLongestTextLine;
  onLine(TextLine{tooLong ? std::string_view() : std::string_view(text_), length_, lineEndLength,
                  tooLong});
  text_.clear();
  length_ = 0;
}

template <typename OnLine>
void TextLineReader::Feed(std::string_view bytes, OnLine&& onLine) {
  constexpr char kCr = 0x0D;
  constexpr char kLf = 0x0A;
  size_t at = 0;
  while (at < bytes.size() && !textEnded_) {
    if (pendingCr_) {
      pendingCr_ = false;
      const bool crLf = bytes[at] == kLf;
      if (crLf) ++at;
      EndLine(crLf ? 2 : 1, onLine);
      continue;
    }
    size_t end = at;
    while (end < bytes.size() && !EndsText(bytes[end])) ++end;
    length_ += end - at;
    if (length_ > kLongestTextLine) {
      std::string().swap(text_);
    } else {
      text_.append(bytes.substr(at, end - at));
    }
    if (end == bytes.size()) break;
    at = end + 1;
    if (bytes[end] == kCr) {
      pendingCr_ = true;
    } else if (bytes[end] == kLf) {
      EndLine(1, onLine);
    } else {  // Ctrl-Z ends the text, and a line standing before it
      if (length_ > 0) EndLine(0, onLine);
      textEnded_ = true;
    }
  }
}

template <typename OnLine>
void TextLineReader::Finish(OnLine&& onLine) {
  if (pendingCr_) {
    pendingCr_ = false;
    EndLine(1, onLine);
  } else if (length_ > 0 && !textEnded_) {
    EndLine(0, onLine);
  }
}

}  // namespace c64
