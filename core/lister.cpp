#include "core/lister.h"

#include <algorithm>
#include <utility>

#include "core/numbers.h"
#include "core/text_lines.h"

namespace c64 {

namespace {

// A listing line is handed on in pieces once it grows past this.
constexpr size_t kListingPiece = size_t{1} << 20;

}  // namespace

Lister::Lister(uint64_t inputSize, ListOptions options)
    : inputSize_(inputSize), options_(options), writer_(options) {}

bool Lister::Feed(std::string_view bytes, ConversionSink& sink) {
  size_t at = 0;
  while (at < bytes.size()) {
    switch (stage_) {
      case Stage::LoadAddress: {
        // Taken byte by byte, since the address may be split between two calls; header_ grows
        // until CheckProgramStart decides.
        header_ += bytes[at++];
        ++bytesConsumed_;
        const ProgramStart start = CheckProgramStart(header_);
        if (start == ProgramStart::NotAProgram) stage_ = Stage::NotAProgram;
        if (start == ProgramStart::Program) {
          // The same buffer collects the line headers, whose sizes are compared from zero, so the
          // address must be gone first.
          header_.clear();
          stage_ = Stage::Header;
        }
        break;
      }
      case Stage::Header: {
        header_ += bytes[at++];
        ++bytesConsumed_;
        // The end marker is only as long as a link, so it is looked for before the rest of a
        // header, which may never come.
        if (header_.size() == LineHeader::kLinkSize && LineHeader::IsEndMarker(header_)) {
          stage_ = Stage::Done;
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
        // The body ends at the first terminator byte; the link in the header is not used to find
        // the next line.
        const size_t terminator = bytes.find(static_cast<char>(kLineTerminator), at);
        const size_t end = terminator == std::string_view::npos ? bytes.size() : terminator;
        const std::string_view piece = bytes.substr(at, end - at);
        if (hook_ != nullptr) hook_->Body(piece);
        bytesConsumed_ += piece.size();
        at = end;
        // A body that lies whole in this piece is written from where it lies.
        if (terminator != std::string_view::npos && body_.empty()) {
          ++at;
          ++bytesConsumed_;
          EndLine(piece, sink);
          break;
        }
        body_.append(piece);
        // This empties body_, so if the terminator is in the same piece, EndLine below gets an
        // empty body and only closes the line.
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
  if (unfinishedBytes_ == 0) {
    line_ = NumberToText(lineNumber_);
    line_ += ' ';
    pieceState_ = {};
  }
  AppendBodyText(body_, line_, pieceState_, options_);
  body_.clear();
  NoteEditorBreaking(line_);
  sink.WriteListing(line_);
  unfinishedBytes_ += line_.size();
}

void Lister::EndLine(std::string_view body, ConversionSink& sink) {
  sink.Report(ProgressEvent(bytesConsumed_, inputSize_));
  line_.clear();
  if (unfinishedBytes_ == 0) {
    writer_.Append(lineNumber_, body, line_);
  } else {
    AppendBodyText(body, line_, pieceState_, options_);
  }
  if (hook_ != nullptr) hook_->EndLine(line_);
  NoteEditorBreaking(line_);
  if (std::exchange(lineBreaksEditors_, false)) ++editorBreaking_.count;
  line_ += kListingLineEnd;
  sink.WriteListing(line_);
  line_.clear();
  body_.clear();
  unfinishedBytes_ = 0;
  stage_ = Stage::Header;
}

void Lister::NoteEditorBreaking(std::string_view listed) {
  if (lineBreaksEditors_) return;
  // The bytes at which a text line stops, as BASPACK reads it, and an editor too.
  const auto at = std::find_if(listed.begin(), listed.end(), EndsText);
  if (at == listed.end()) return;
  lineBreaksEditors_ = true;
  if (editorBreaking_.count == 0) editorBreaking_.firstByte = static_cast<uint8_t>(*at);
}

// Every stage but the two final ones counts as a cut, so empty input does too.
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

}  // namespace c64
