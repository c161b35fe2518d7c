#include "core/packer.h"

#include <algorithm>

namespace c64 {

Packer::Packer(uint64_t inputSize, PackOptions options)
    : inputSize_(inputSize), options_(options), converter_(options) {}

void Packer::Start(ConversionSink& sink) {
  // Feed and Finish both come through here, so even an empty input gets its load address, and just
  // once.
  if (started_) return;
  started_ = true;
  sink.WriteProgram(kLoadAddressBytes);
}

void Packer::Feed(std::string_view bytes, ConversionSink& sink) {
  Start(sink);
  if (!startRead_) {
    // A UTF-8 byte-order mark costs no line; it is counted for the figure.
    const size_t take = std::min(kUtf8ByteOrderMark.size() - start_.size(), bytes.size());
    start_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    // After EF BB the third byte still decides, so these bytes wait; a first byte of '1' already
    // rules the mark out.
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

FaultPlace Packer::ConvertLine(const TextLine& line) {
  if (line.tooLong) {
    ++state_.errorCount;
    return {LineFault::TextLineTooLong, 0, 0};
  }
  FaultPlace fault = converter_.Convert(line.text, converted_, wantsTyped_ ? &typed_ : nullptr,
                                        readsStored_ ? &stored_ : nullptr);
  if (fault.fault != LineFault::None) {
    ++state_.errorCount;
    return fault;
  }
  bytes_.clear();
  fault.fault = EncodeProgramLine(converted_, state_, bytes_);
  if (fault.fault == LineFault::NumberOutOfRange || fault.fault == LineFault::NumberNotRising) {
    // The number as typed, after the blanks before it.
    const size_t blanks = line.text.find_first_not_of(" \t");
    fault.column = blanks + 1;
    fault.width = converted_.find(' ');
  }
  return fault;
}

void Packer::PackLine(const TextLine& line, ConversionSink& sink) {
  const uint64_t lineStart = bytesConsumed_;
  bytesConsumed_ += line.length + line.lineEndLength;
  ++lineNumber_;
  sink.Report(ProgressEvent(bytesConsumed_, inputSize_));
  if (line.length == 0) return;
  // Typographic characters are read as their ASCII first, wherever they stand.
  // (A line over the bound has no text.)
  TextLine read = line;
  read.text = typographicReader_.Read(line.text);
  if (!line.tooLong &&
      (IsBlankLine(read.text) || (options_.withNames && IsCommentLine(read.text)))) {
    return;  // a blank line or a comment: no line of the program, no message
  }
  typographicReader_.CountInto(typographic_);
  if (hook_ != nullptr && !line.tooLong) read.text = hook_->Before(read.text, lineNumber_);
  // The fault's place counts bytes of the line as it stands in the text.
  const FaultPlace fault = typographicReader_.PlaceInLine(ConvertLine(read));
  if (fault.fault == LineFault::None) {
    sink.WriteProgram(bytes_);
    if (hook_ != nullptr) {
      const std::string_view body =
          std::string_view(bytes_).substr(LineHeader::kSize, bytes_.size() - kLineOverhead);
      keys_.NextLine(*this, read.text);
      hook_->Accepted({bytes_, typed_, readsStored_ ? std::string_view(stored_) : body, lineNumber_,
                       lineStart, line.length, &keys_},
                      converted_);
    }
    if (options_.withListing) {
      converted_ += kListingLineEnd;
      sink.WriteListing(converted_);
    }
    return;
  }
  if (leftOut_.count++ == 0) leftOut_.firstTextLine = lineNumber_;
  if (fault.fault == LineFault::UpperCaseLetter) ++leftOut_.inCapitals;
  Event event;
  event.kind = Event::Kind::InvalidLine;
  event.errorCount = state_.errorCount;
  event.sourceLine = lineNumber_;
  event.sourceOffset = lineStart;
  event.sourceLength = line.length;
  event.fault = fault;
  if (options_.withReasons && FaultNamesSomething(fault)) {
    event.reason = LineFaultReason(fault, line.text);
  }
  sink.Report(event);
}

// The typed line is the number, one space and the body as typed; the keys
// are the number, the blanks between it and the body as the line has them,
// and the body.
size_t Packer::AcceptedKeys::Count() const {
  const SourceLineConverter::LineParts& parts = packer_->converter_.Parts();
  return parts.bodyAt - parts.numberAt + packer_->converter_.TypedBodySize();
}

void Packer::AcceptedKeys::ReadTyped() const {
  if (typedRead_) return;
  typedRead_ = true;
  packer_->converter_.Convert(read_, line_, &typed_, &stored_);
}

std::string_view Packer::AcceptedKeys::Typed() const {
  ReadTyped();
  return typed_;
}

std::string_view Packer::AcceptedKeys::Stored() const {
  ReadTyped();
  return stored_;
}

size_t Packer::AcceptedKeys::KeyOfTyped(size_t offset) const {
  const SourceLineConverter::LineParts& parts = packer_->converter_.Parts();
  if (offset < parts.numberSize) return offset;
  return offset - parts.numberSize - 1 + parts.bodyAt - parts.numberAt;
}

size_t Packer::AcceptedKeys::StoredStart() const {
  const SourceLineConverter::LineParts& parts = packer_->converter_.Parts();
  return parts.numberSize + 1 + parts.bodyBlanks;
}

size_t Packer::AcceptedKeys::ReadOffsetOf(size_t key) const {
  const SourceLineConverter::LineParts& parts = packer_->converter_.Parts();
  const size_t beforeBody = parts.bodyAt - parts.numberAt;
  if (key < beforeBody) return parts.numberAt + key;
  return packer_->converter_.SourceOffsetOfTyped(key - beforeBody);
}

uint64_t Packer::AcceptedKeys::ColumnOf(size_t key) const {
  return packer_->typographicReader_.OffsetInLine(ReadOffsetOf(key)) + 1;
}

std::string_view Packer::AcceptedKeys::TextOf(size_t key, size_t end) const {
  const size_t from = ReadOffsetOf(key);
  return read_.substr(from, std::max(from, ReadOffsetOf(end)) - from);
}

}  // namespace c64
