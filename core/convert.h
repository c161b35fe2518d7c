// The two conversions, as one loop each that the console programs, the
// tests, the fuzz targets, the benchmarks and the web page all run: a listing
// into a program file (and the listing of the accepted lines), and a program
// file back into a listing. Bytes go in as they come, in pieces of any size;
// output bytes and events come out in order through a sink. Nothing here does
// I/O or throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert_options.h"
#include "core/line_faults.h"
#include "core/line_hooks.h"
#include "core/listing_line.h"
#include "core/program_format.h"
#include "core/text_lines.h"
#include "core/typed_line.h"

namespace c64 {

// Something a conversion reports, in the order it happened.
struct Event {
  enum class Kind : uint8_t { Progress, InvalidLine };
  Kind kind = Kind::Progress;
  int32_t percent = 0;        // Progress: 0 to 100
  uint64_t errorCount = 0;    // InvalidLine: its number in the message
  uint64_t sourceLine = 0;    // InvalidLine: the text line, counted from 1
  uint64_t sourceOffset = 0;  // InvalidLine: where that line starts in the input
  uint64_t sourceLength = 0;  // InvalidLine: its length without the line end
  FaultPlace fault;           // InvalidLine: why
  std::string reason;         // InvalidLine, when asked for: LineFaultReason's words
  bool operator==(const Event&) const = default;
};

// The bell and "ERROR: invalid line or line number out of range #N", as the
// console shows every invalid line.
std::string InvalidLineMessage(uint64_t errorCount);

// Where the conversion's output goes.
class ConversionSink {
 public:
  virtual ~ConversionSink() = default;
  virtual void WriteProgram(std::string_view bytes) = 0;  // NAME.bas
  virtual void WriteListing(std::string_view bytes) = 0;  // NAME.out or NAME.txt
  virtual void Report(const Event& event) = 0;
};

// A text listing into a program file. The load address goes out with the
// first piece, the end marker at Finish.
class Packer {
 public:
  // `inputSize` is the size of the whole input for the progress figure (0
  // when unknown: the figure is then 100). With `withListing`, every
  // accepted line is also written to the listing, ended by CR LF.
  Packer(uint64_t inputSize, PackOptions options);

  void Feed(std::string_view bytes, ConversionSink& sink);
  // The last line, if it had no line end, and the end marker.
  void Finish(ConversionSink& sink);
  // Ctrl-Z was read: the rest of the input is not part of the text.
  bool TextEnded() const { return lines_.TextEnded(); }
  // Text lines read so far, empty lines and comments included.
  uint64_t LinesRead() const { return lineNumber_; }
  // The program's bytes after its load address, the end marker included.
  uint64_t ProgramSize() const {
    return uint64_t{state_.nextAddress} + kEndMarker.size() - kLoadAddress;
  }
  // Hands every line to `hook` (not owned) as well.
  void SetLineHook(PackLineHook* hook) { hook_ = hook; }

 private:
  void Start(ConversionSink& sink);
  void FeedText(std::string_view bytes, ConversionSink& sink);
  void PackLine(const TextLine& line, ConversionSink& sink);
  FaultPlace ConvertLine(const TextLine& line);

  uint64_t inputSize_;
  PackOptions options_;
  SourceLineConverter converter_;
  bool started_ = false;
  bool finished_ = false;
  bool startRead_ = false;  // the byte-order mark, if any, is behind
  std::string start_;       // the first bytes, until they show whether a mark is there
  TextLineReader lines_;
  uint64_t lineNumber_ = 0;
  uint64_t bytesConsumed_ = 0;
  std::string converted_;
  std::string bytes_;
  WriterState state_;
  PackLineHook* hook_ = nullptr;
  std::string typed_;
};

// How listing a program file ended.
enum class ListEnd {
  Complete,     // the end marker was read
  NotAProgram,  // not stored for 0x0801: nothing listed
  Cut,          // the input ended before the end marker (the stop 100)
};

// A program file into a text listing, each line ended by CR LF.
class Lister {
 public:
  explicit Lister(uint64_t inputSize, ListOptions options = {});

  // Takes bytes of the file from its first byte on; returns false once no
  // more are wanted (the end marker was read, or the file is no program).
  bool Feed(std::string_view bytes, ConversionSink& sink);
  // At the end of the input: how the listing ended.
  ListEnd Finish(ConversionSink& sink);
  // After a cut: how many bytes at the end of the listing belong to the line
  // the cut fell in (a line of over 1 MiB goes out in pieces before its end).
  // They are no line of the program, and the listing is to lose them.
  uint64_t UnfinishedBytes() const { return unfinishedBytes_; }
  // Bytes of the file taken so far: once the end marker is read, those after
  // it are no part of the program.
  uint64_t BytesConsumed() const { return bytesConsumed_; }
  // Hands every line to `hook` (not owned) as well.
  void SetLineHook(ListLineHook* hook) { hook_ = hook; }

 private:
  enum class Stage : uint8_t { LoadAddress, Header, Body, Done, NotAProgram };
  void WriteUnfinishedPiece(ConversionSink& sink);
  void EndLine(std::string_view body, ConversionSink& sink);

  uint64_t inputSize_;
  ListOptions options_;
  ListingLineWriter writer_;
  uint64_t bytesConsumed_ = 0;
  Stage stage_ = Stage::LoadAddress;
  uint16_t lineNumber_ = 0;
  BodyState pieceState_;  // of a body written in pieces
  uint64_t unfinishedBytes_ = 0;
  std::string header_;
  std::string body_;
  std::string line_;
  ListLineHook* hook_ = nullptr;
};

// Whole conversions in memory.
struct PackResult {
  std::string program;
  std::string listing;        // empty unless asked for
  std::vector<Event> events;  // a progress figure only when it changed
};
PackResult Pack(std::string_view listing, PackOptions options = {});

struct ListResult {
  ListEnd end = ListEnd::Complete;
  std::string listing;
  std::vector<Event> events;
};
ListResult List(std::string_view program, ListOptions options = {});

}  // namespace c64
