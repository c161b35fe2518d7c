/*
 * Turns a text listing into a program file and a program file back into a listing, each through a
 * state machine that takes its input in pieces of any size. Packer passes bytes to a line reader,
 * converts and encodes one text line at a time, and hands program bytes, listing text and events
 * to the sink as it goes. Lister steps through load address, line headers and bodies until the end
 * marker. One object serves one input: its Feed calls first, then Finish. Pack and List run the
 * two over whole inputs in memory.
 */
#include "core/convert.h"

#include <algorithm>
#include <cstring>

#include "core/control_names.h"
#include "core/keyword_table.h"
#include "core/numbers.h"
#include "core/tokenizer.h"
#include "core/utf8.h"

namespace c64 {

namespace {

constexpr char kBell = 0x07;
constexpr std::string_view kLineEnd = "\r\n";
// A listing line is handed on in pieces once it grows past this.
constexpr size_t kListingPiece = size_t{1} << 20;

Event ProgressEvent(uint64_t done, uint64_t total) {
  Event event;
  event.kind = Event::Kind::Progress;
  event.percent = ProgressPercent(done, total);
  return event;
}

}  // namespace

// The bell byte comes first: an errorCount of 3 gives that byte and then the text ending in "#3".
std::string InvalidLineMessage(uint64_t errorCount) {
  std::string message(1, kBell);
  message += "ERROR: invalid line or line number out of range #";
  message += NumberToText(static_cast<int64_t>(errorCount));
  return message;
}

Packer::Packer(uint64_t inputSize, PackOptions options)
    : inputSize_(inputSize), options_(options), converter_(options) {}

// Takes effect once, from the first Feed or else from Finish, so the load address precedes all
// other output and an empty input still becomes a program without lines.
void Packer::Start(ConversionSink& sink) {
  if (started_) return;
  started_ = true;
  sink.WriteProgram(kLoadAddressBytes);
}

// Holds the first bytes back in start_ while they could still begin a byte-order mark. With pieces
// EF and then BB BF 31, the first call returns early; the second takes two bytes, completes the
// mark, adds 3 to bytesConsumed_ and passes on 31. When the bytes turn out to be no mark, start_
// goes to the line reader first, so no text is lost or reordered.
void Packer::Feed(std::string_view bytes, ConversionSink& sink) {
  Start(sink);
  if (!startRead_) {
    // A UTF-8 byte-order mark costs no line; it is counted for the figure.
    const size_t take = std::min(kUtf8ByteOrderMark.size() - start_.size(), bytes.size());
    start_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (start_.size() < kUtf8ByteOrderMark.size() && kUtf8ByteOrderMark.starts_with(start_)) {
      return;
    }
    startRead_ = true;
    if (start_ == kUtf8ByteOrderMark) {
      bytesConsumed_ += start_.size();
    } else {
      FeedText(start_, sink);
    }
  }
  FeedText(bytes, sink);
}

void Packer::FeedText(std::string_view bytes, ConversionSink& sink) {
  lines_.Feed(bytes, [&](const TextLine& line) { PackLine(line, sink); });
}

// The order matters: bytes still held in start_ reach the line reader before it is told that the
// text ends, and the end marker follows the last line. A second call writes nothing.
void Packer::Finish(ConversionSink& sink) {
  Start(sink);
  if (finished_) return;
  finished_ = true;
  if (!startRead_) {  // the text ended inside what could have been a mark
    startRead_ = true;
    FeedText(start_, sink);
  }
  lines_.Finish([&](const TextLine& line) { PackLine(line, sink); });
  sink.WriteProgram(kEndMarker);
}

// Length, conversion and encoding are tried in that order, and the first fault ends the work. On
// success converted_ holds the line's text and bytes_ its program bytes; after a fault bytes_ may
// still be an earlier line's, so PackLine uses them only when the fault is None.
FaultPlace Packer::ConvertLine(const TextLine& line) {
  if (line.tooLong) {
    ++state_.errorCount;
    return {LineFault::TextLineTooLong, 0, 0};
  }
  FaultPlace fault = converter_.Convert(
      line.text, converted_, hook_ != nullptr && hook_->WantsTyped() ? &typed_ : nullptr);
  if (fault.fault != LineFault::None) {
    ++state_.errorCount;
    return fault;
  }
  bytes_.clear();
  fault.fault = EncodeProgramLine(converted_, state_, bytes_);
  if (fault.fault == LineFault::NumberOutOfRange || fault.fault == LineFault::NumberNotRising) {
    // The number as typed, after the blanks before it.
    const size_t blanks = line.text.find_first_not_of(" \t");
    // Columns count from 1: two blanks before the number give column 3.
    fault.column = blanks + 1;
    fault.width = converted_.find(' ');
  }
  return fault;
}

// The position, the line count and the progress figure move on before any return, so skipped and
// faulty lines still keep the offsets and numbers of later lines right.
void Packer::PackLine(const TextLine& line, ConversionSink& sink) {
  const uint64_t lineStart = bytesConsumed_;
  bytesConsumed_ += line.length + line.lineEndLength;
  ++lineNumber_;
  sink.Report(ProgressEvent(bytesConsumed_, inputSize_));
  if (line.length == 0 || (!line.tooLong && (IsBlankLine(line.text) ||
                                             (options_.withNames && IsCommentLine(line.text))))) {
    return;  // an empty or blank line or a comment: no line of the program, no message
  }
  TextLine read = line;
  // Only the text to be converted is the hook's; the event below takes its offset, length and
  // reason from the line as it was read.
  if (hook_ != nullptr && !line.tooLong) read.text = hook_->Before(line.text);
  const FaultPlace fault = ConvertLine(read);
  if (fault.fault == LineFault::None) {
    sink.WriteProgram(bytes_);
    // The hook is called before the line end is added to converted_, so it sees the line without
    // CR LF.
    if (hook_ != nullptr) hook_->Accepted(bytes_, typed_, converted_);
    if (options_.withListing) {
      converted_ += kLineEnd;
      sink.WriteListing(converted_);
    }
    return;
  }
  Event event;
  event.kind = Event::Kind::InvalidLine;
  event.errorCount = state_.errorCount;
  event.sourceLine = lineNumber_;
  event.sourceOffset = lineStart;
  event.sourceLength = line.length;
  event.fault = fault;
  if (options_.withReasons) event.reason = LineFaultReason(fault, line.text);
  sink.Report(event);
}

Lister::Lister(uint64_t inputSize, ListOptions options)
    : inputSize_(inputSize), options_(options), writer_(options) {}

// An unfinished header or body stays in header_ or body_ between calls, so a piece may end at any
// byte.
bool Lister::Feed(std::string_view bytes, ConversionSink& sink) {
  size_t at = 0;
  while (at < bytes.size()) {
    switch (stage_) {
      case Stage::LoadAddress: {
        header_ += bytes[at++];
        ++bytesConsumed_;
        const ProgramStart start = CheckProgramStart(header_);
        if (start == ProgramStart::NotAProgram) stage_ = Stage::NotAProgram;
        if (start == ProgramStart::Program) {
          header_.clear();
          stage_ = Stage::Header;
        }
        break;
      }
      case Stage::Header: {
        header_ += bytes[at++];
        ++bytesConsumed_;
        // The link is tested as soon as it is whole, because an end marker need not be followed by
        // a line number.
        if (header_.size() == LineHeader::kLinkSize && LineHeader::IsEndMarker(header_)) {
          stage_ = Stage::Done;
          // Equal counts are given because the real ones fall short of the total when bytes follow
          // the end marker.
          sink.Report(ProgressEvent(1, 1));  // the listing is complete
        } else if (header_.size() == LineHeader::kSize) {
          lineNumber_ = LineHeader::Read(header_).lineNumber;
          if (hook_ != nullptr) hook_->StartLine(lineNumber_);
          body_.clear();
          header_.clear();
          stage_ = Stage::Body;
        }
        break;
      }
      case Stage::Body: {
        const size_t terminator = bytes.find(static_cast<char>(kLineTerminator), at);
        const size_t end = terminator == std::string_view::npos ? bytes.size() : terminator;
        const std::string_view piece = bytes.substr(at, end - at);
        if (hook_ != nullptr) hook_->Body(piece);
        bytesConsumed_ += piece.size();
        at = end;
        // A body that lies whole in this piece is written from where it lies.
        if (terminator != std::string_view::npos && body_.empty()) {
          // body_ is also empty right after a piece was written out; EndLine tells that case by
          // unfinishedBytes_.
          ++at;
          ++bytesConsumed_;
          EndLine(piece, sink);
          break;
        }
        body_.append(piece);
        if (body_.size() > kListingPiece) WriteUnfinishedPiece(sink);
        if (terminator != std::string_view::npos) {
          ++at;
          ++bytesConsumed_;
          EndLine(body_, sink);
        }
        break;
      }
      case Stage::Done:
      case Stage::NotAProgram:
        return false;
    }
  }
  return stage_ != Stage::Done && stage_ != Stage::NotAProgram;
}

void Lister::WriteUnfinishedPiece(ConversionSink& sink) {
  // A body this long is no line a machine holds: it goes out in pieces as it
  // comes, written as it stands, without being read back.
  line_.clear();
  // Zero means that nothing of this line is out yet. The first piece holds at least the number and
  // a space, so the count is above zero from then on and the number is written once.
  if (unfinishedBytes_ == 0) {
    line_ = NumberToText(lineNumber_);
    line_ += ' ';
    pieceState_ = {};
  }
  AppendBodyText(body_, line_, pieceState_, options_);
  body_.clear();
  sink.WriteListing(line_);
  unfinishedBytes_ += line_.size();
}

// `body` may be a view of body_, so body_ is cleared only after its text has been appended. For a
// line already begun in pieces, just the rest is added, and the hook gets that rest alone.
void Lister::EndLine(std::string_view body, ConversionSink& sink) {
  sink.Report(ProgressEvent(bytesConsumed_, inputSize_));
  line_.clear();
  if (unfinishedBytes_ == 0) {
    writer_.Append(lineNumber_, body, line_);
  } else {
    AppendBodyText(body, line_, pieceState_, options_);
  }
  if (hook_ != nullptr) hook_->EndLine(line_);
  line_ += kLineEnd;
  sink.WriteListing(line_);
  line_.clear();
  body_.clear();
  unfinishedBytes_ = 0;
  stage_ = Stage::Header;
}

// Writes nothing. An input that stops in the load address, a header or a body counts as cut, and
// so does an empty one.
ListEnd Lister::Finish(ConversionSink&) {
  switch (stage_) {
    case Stage::Done:
      return ListEnd::Complete;
    case Stage::NotAProgram:
      return ListEnd::NotAProgram;
    default:
      return ListEnd::Cut;
  }
}

namespace {

// Gathers a whole conversion in memory; a progress figure is kept only when
// it differs from the last one kept.
class Collector final : public ConversionSink {
 public:
  Collector(std::string& program, std::string& listing, std::vector<Event>& events)
      : program_(program), listing_(listing), events_(events) {}
  void WriteProgram(std::string_view bytes) override { program_ += bytes; }
  void WriteListing(std::string_view bytes) override { listing_ += bytes; }
  void Report(const Event& event) override {
    if (event.kind == Event::Kind::Progress) {
      if (lastPercent_ == event.percent) return;
      lastPercent_ = event.percent;
    }
    events_.push_back(event);
  }

 private:
  std::string& program_;
  std::string& listing_;
  std::vector<Event>& events_;
  // No percentage is -1, so the first figure is kept even when it is 0.
  int32_t lastPercent_ = -1;
};

}  // namespace

PackResult Pack(std::string_view listing, PackOptions options) {
  PackResult result;
  Collector collector(result.program, result.listing, result.events);
  Packer packer(listing.size(), options);
  packer.Feed(listing, collector);
  packer.Finish(collector);
  return result;
}

ListResult List(std::string_view program, ListOptions options) {
  ListResult result;
  std::string unused;
  Collector collector(unused, result.listing, result.events);
  Lister lister(program.size(), options);
  lister.Feed(program, collector);
  result.end = lister.Finish(collector);
  // Drops the pieces of a line that the input's end cut off; the count is 0 when every line begun
  // was ended.
  result.listing.resize(result.listing.size() - static_cast<size_t>(lister.UnfinishedBytes()));
  return result;
}

}  // namespace c64
