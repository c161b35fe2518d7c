#include "core/convert.h"

#include <algorithm>

#include "core/keyword_table.h"
#include "core/names_numbers.h"
#include "core/tokenizer.h"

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

BodyCode ConvertSourceLine(std::string_view sourceLine, std::string& line) {
  const auto [left, typedBody] = SplitAtFirstSpace(sourceLine, SpaceMode::KeepSpace);
  // Only the body loses its trailing spaces: a line of spaces alone keeps its
  // first one as the number's space and stays an invalid line, not an empty one.
  const size_t lastKept = typedBody.find_last_not_of(' ');
  line.assign(typedBody.substr(0, lastKept == std::string_view::npos ? 0 : lastKept + 1));
  const BodyCode code = TokenizeBody(line);
  MapLettersToProgram(line);
  line.insert(0, left);
  return code;
}

Packer::Packer(uint64_t inputSize, bool withListing)
    : inputSize_(inputSize), withListing_(withListing) {}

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

void Packer::PackLine(const TextLine& line, ConversionSink& sink) {
  const uint64_t lineStart = bytesConsumed_;
  bytesConsumed_ += line.length + line.lineEndLength;
  ++lineNumber_;
  sink.Report(ProgressEvent(bytesConsumed_, inputSize_));
  LineOutcome outcome = LineOutcome::Invalid;
  if (line.tooLong || ConvertSourceLine(line.text, converted_) == BodyCode::StrayByte) {
    ++state_.errorCount;
  } else {
    bytes_.clear();
    outcome = EncodeProgramLine(converted_, state_, bytes_);
  }
  if (outcome == LineOutcome::Accepted) {
    sink.WriteProgram(bytes_);
    if (withListing_) {
      converted_ += kLineEnd;
      sink.WriteListing(converted_);
    }
  } else if (outcome == LineOutcome::Invalid) {
    Event event;
    event.kind = Event::Kind::InvalidLine;
    event.errorCount = state_.errorCount;
    event.sourceLine = lineNumber_;
    event.sourceOffset = lineStart;
    event.sourceLength = line.length;
    sink.Report(event);
  }
}

ProgramStart CheckProgramStart(std::string_view firstBytes) {
  if (!firstBytes.empty() && static_cast<uint8_t>(firstBytes[0]) != kLoadAddressLow) {
    return ProgramStart::NotAProgram;
  }
  if (firstBytes.size() < 2) return ProgramStart::NeedMore;
  return static_cast<uint8_t>(firstBytes[1]) == kLoadAddressHigh ? ProgramStart::Program
                                                                 : ProgramStart::NotAProgram;
}

Lister::Lister(uint64_t inputSize) : inputSize_(inputSize) {}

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
        if (header_.size() == 2 && header_ == kEndMarker) {
          stage_ = Stage::Done;
          sink.Report(ProgressEvent(1, 1));  // the listing is complete
        } else if (header_.size() == kLineHeaderSize) {
          line_ = NumberToText(WordAt(header_, 2));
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
        AppendListingText(bytes.substr(at, end - at), line_, inQuote_);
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

PackResult Pack(std::string_view listing, bool withListing) {
  PackResult result;
  Collector collector(result.program, result.listing, result.events);
  Packer packer(listing.size(), withListing);
  packer.Feed(listing, collector);
  packer.Finish(collector);
  return result;
}

ListResult List(std::string_view program) {
  ListResult result;
  std::string unused;
  Collector collector(unused, result.listing, result.events);
  Lister lister(program.size());
  lister.Feed(program, collector);
  result.end = lister.Finish(collector);
  result.listing.resize(result.listing.size() - static_cast<size_t>(lister.UnfinishedBytes()));
  return result;
}

}  // namespace c64
