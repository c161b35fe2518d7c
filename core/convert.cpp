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

std::string InvalidLineMessage(uint64_t errorCount) {
  std::string message(1, kBell);
  message += "ERROR: invalid line or line number out of range #";
  message += NumberToText(static_cast<int64_t>(errorCount));
  return message;
}

std::string_view LineFaultText(LineFault fault) {
  switch (fault) {
    case LineFault::None:
      return "accepted";
    case LineFault::NoNumber:
      return "no line number";
    case LineFault::NumberOutOfRange:
      return "line number out of range (0 to 63999)";
    case LineFault::NumberNotRising:
      return "line number not above the line before";
    case LineFault::EmptyBody:
      return "nothing after the line number";
    case LineFault::BodyTooLong:
      return "line longer than 250 bytes in the program";
    case LineFault::ZeroByte:
      return "a zero byte, which would end the line early";
    case LineFault::PastEndOfMemory:
      return "past the end of memory (the program would pass 0xFFFF)";
    case LineFault::StrayByte:
      return "a character outside strings that the machine would read as a code";
    case LineFault::UnknownName:
      return "unknown control-code name";
    case LineFault::UnclosedName:
      return "a { without its }";
    case LineFault::TextLineTooLong:
      return "text line longer than 1 MiB";
  }
  return "";
}

namespace {

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A byte that a name puts into code, outside strings, remarks and DATA items,
// where the machine would read it as something else: a control code, or a
// byte from 0x80 up (a keyword code there), pi aside.
constexpr bool IsStrayInCode(uint8_t byte) {
  return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte != kPiCode);
}

size_t LeadingBlanks(std::string_view text) {
  size_t blanks = 0;
  while (blanks < text.size() && IsBlank(text[blanks])) ++blanks;
  return blanks;
}

}  // namespace

bool IsCommentLine(std::string_view sourceLine) {
  const size_t blanks = LeadingBlanks(sourceLine);
  return blanks < sourceLine.size() && sourceLine[blanks] == ';';
}

FaultPlace SourceLineConverter::Convert(std::string_view sourceLine, std::string& line,
                                        std::string* typed) {
  const size_t blanks = LeadingBlanks(sourceLine);
  if (blanks == sourceLine.size()) return {LineFault::NoNumber, 0, 0};  // spaces alone
  const auto [left, typedBody] = SplitAtFirstSpace(sourceLine.substr(blanks), SpaceMode::KeepSpace);
  const size_t lastKept = typedBody.find_last_not_of(' ');
  const std::string_view body =
      typedBody.substr(0, lastKept == std::string_view::npos ? 0 : lastKept + 1);
  const size_t bodyColumn = blanks + left.size() + 1;
  // A 00 would end the line early; in a body read with names it also stands
  // for a name, so it is refused before the reading.
  if (const size_t zero = body.find(static_cast<char>(kLineTerminator));
      zero != std::string_view::npos) {
    return {LineFault::ZeroByte, bodyColumn + zero, 1};
  }
  names_.clear();
  repeats_ = false;
  if (withNames_) {
    FaultPlace fault = PlaceNames(body, line);
    if (fault.fault != LineFault::None) {
      fault.column += bodyColumn;
      return fault;
    }
  } else {
    line.assign(body);
  }
  if (typed != nullptr) *typed = line;
  namesInCode_.clear();
  const TokenizedBody tokenized = TokenizeBody(line, names_.empty() ? nullptr : &namesInCode_);
  if (tokenized.code == BodyCode::StrayByte) {
    const size_t offset = TypedOffsetOf(tokenized.firstStray);
    const size_t width = std::max<size_t>(1, Utf8SequenceAt(body.substr(offset)).length);
    return {LineFault::StrayByte, bodyColumn + offset, width};
  }
  MapLettersToProgram(line);
  if (!names_.empty()) {
    size_t next = 0;
    for (const size_t place : namesInCode_) {
      while (names_[next].place != place) ++next;
      const PlacedName& name = names_[next];
      if (IsStrayInCode(name.code))
        return {LineFault::StrayByte, bodyColumn + name.offset, name.width};
    }
    ExpandNames(line);
  }
  line.insert(0, left);
  if (typed != nullptr) {
    MapLettersToProgram(*typed);
    if (!names_.empty()) ExpandNames(*typed);
    typed->insert(0, left);
  }
  return {};
}

FaultPlace SourceLineConverter::PlaceNames(std::string_view body, std::string& placed) {
  placed.clear();
  const char* const text = body.data();
  const size_t size = body.size();
  // The next `{` and the next `~`, each found by a search of its own.
  const auto next = [&](char c, size_t from) {
    const void* found = from < size ? std::memchr(text + from, c, size - from) : nullptr;
    return found == nullptr ? size : static_cast<size_t>(static_cast<const char*>(found) - text);
  };
  size_t nextOpen = next(kNameOpen, 0);
  size_t nextPi = next(kPiSign, 0);
  size_t at = 0;
  while (true) {
    const size_t start = std::min(nextOpen, nextPi);
    placed.append(text + at, start - at);
    if (start == size) break;
    NameMeaning meaning{kPiCode, 1};
    size_t end = start + 1;
    if (start == nextOpen) {
      const size_t close = next(kNameClose, start + 1);
      if (close == size) return {LineFault::UnclosedName, start, size - start};
      end = close + 1;
      meaning = ReadControlName(body.substr(start + 1, close - start - 1));
      if (meaning.count == 0) return {LineFault::UnknownName, start, end - start};
      if (meaning.code == kLineTerminator) return {LineFault::ZeroByte, start, end - start};
      repeats_ = repeats_ || meaning.count > 1;
      nextOpen = next(kNameOpen, end);
      if (nextPi < end) nextPi = next(kPiSign, end);
    } else {
      nextPi = next(kPiSign, end);
    }
    names_.push_back({meaning.code, meaning.count, placed.size(), start, end - start});
    placed += kNamePlace;
    at = end;
  }
  return {};
}

size_t SourceLineConverter::TypedOffsetOf(size_t place) const {
  size_t offset = place;
  for (const PlacedName& name : names_) {
    if (name.place >= place) break;
    offset += name.width - 1;
  }
  return offset;
}

void SourceLineConverter::ExpandNames(std::string& body) {
  // Each name left one 00 in the body, and nothing else there is 00.
  char* const text = body.data();
  const size_t size = body.size();
  if (!repeats_) {  // one byte a name: in place
    size_t at = 0;
    for (const PlacedName& name : names_) {
      at = static_cast<size_t>(static_cast<char*>(std::memchr(text + at, kNamePlace, size - at)) -
                               text);
      text[at++] = static_cast<char>(name.code);
    }
    return;
  }
  expanded_.clear();
  size_t at = 0;
  for (const PlacedName& name : names_) {
    const size_t place = static_cast<size_t>(
        static_cast<char*>(std::memchr(text + at, kNamePlace, size - at)) - text);
    expanded_.append(text + at, place - at);
    expanded_.append(name.count, static_cast<char>(name.code));
    at = place + 1;
  }
  expanded_.append(text + at, size - at);
  body.swap(expanded_);
}

Packer::Packer(uint64_t inputSize, PackOptions options)
    : inputSize_(inputSize), options_(options), converter_(options.withNames) {}

void Packer::Start(ConversionSink& sink) {
  if (started_) return;
  started_ = true;
  sink.WriteProgram(kLoadAddressBytes);
}

void Packer::Feed(std::string_view bytes, ConversionSink& sink) {
  Start(sink);
  lines_.Feed(bytes, [&](const TextLine& line) { PackLine(line, sink); });
}

void Packer::Finish(ConversionSink& sink) {
  Start(sink);
  if (finished_) return;
  finished_ = true;
  lines_.Finish([&](const TextLine& line) { PackLine(line, sink); });
  sink.WriteProgram(kEndMarker);
}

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
  return {EncodeProgramLine(converted_, state_, bytes_), 0, 0};
}

void Packer::PackLine(const TextLine& line, ConversionSink& sink) {
  const uint64_t lineStart = bytesConsumed_;
  bytesConsumed_ += line.length + line.lineEndLength;
  ++lineNumber_;
  sink.Report(ProgressEvent(bytesConsumed_, inputSize_));
  if (line.length == 0 || (options_.withNames && !line.tooLong && IsCommentLine(line.text))) {
    return;  // an empty line or a comment: no line of the program, no message
  }
  TextLine read = line;
  if (hook_ != nullptr && !line.tooLong) read.text = hook_->Before(line.text);
  const FaultPlace fault = ConvertLine(read);
  if (fault.fault == LineFault::None) {
    sink.WriteProgram(bytes_);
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
  sink.Report(event);
}

Lister::Lister(uint64_t inputSize, ListOptions options)
    : inputSize_(inputSize), options_(options) {}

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
        if (header_.size() == LineHeader::kLinkSize && LineHeader::IsEndMarker(header_)) {
          stage_ = Stage::Done;
          sink.Report(ProgressEvent(1, 1));  // the listing is complete
        } else if (header_.size() == LineHeader::kSize) {
          const uint16_t number = LineHeader::Read(header_).lineNumber;
          if (hook_ != nullptr) hook_->StartLine(number);
          line_ = NumberToText(number);
          line_ += ' ';
          inQuote_ = false;
          header_.clear();
          stage_ = Stage::Body;
        }
        break;
      }
      case Stage::Body: {
        const size_t terminator = bytes.find(static_cast<char>(kLineTerminator), at);
        const size_t end = terminator == std::string_view::npos ? bytes.size() : terminator;
        if (hook_ != nullptr) hook_->Body(bytes.substr(at, end - at));
        AppendListingText(bytes.substr(at, end - at), line_, inQuote_, options_.withNames);
        bytesConsumed_ += end - at;
        at = end;
        if (line_.size() > kListingPiece) {
          sink.WriteListing(line_);
          unfinishedBytes_ += line_.size();
          line_.clear();
        }
        if (terminator != std::string_view::npos) {
          ++at;
          ++bytesConsumed_;
          EndLine(sink);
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

void Lister::EndLine(ConversionSink& sink) {
  sink.Report(ProgressEvent(bytesConsumed_, inputSize_));
  if (hook_ != nullptr) hook_->EndLine(line_);
  line_ += kLineEnd;
  sink.WriteListing(line_);
  line_.clear();
  unfinishedBytes_ = 0;
  stage_ = Stage::Header;
}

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
  result.listing.resize(result.listing.size() - static_cast<size_t>(lister.UnfinishedBytes()));
  return result;
}

}  // namespace c64
