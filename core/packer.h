// A text listing into a program file, as one loop that the console
// programs, the tests, the fuzz targets, the benchmarks and the web page all
// run: bytes go in as they come, in pieces of any size; the program's bytes,
// the listing of the accepted lines and the events come out in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/conversion.h"
#include "core/convert_options.h"
#include "core/line_hooks.h"
#include "core/program_writer.h"
#include "core/text_lines.h"
#include "core/typed_line.h"
#include "core/typographic.h"

namespace c64 {

// The lines a run left out, for the summary after it.
struct LeftOutLines {
  uint64_t count = 0;
  uint64_t firstTextLine = 0;  // counted from 1, every text line counted
  uint64_t inCapitals = 0;     // left out for an upper-case letter in code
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
  const LeftOutLines& LeftOut() const { return leftOut_; }
  // The typographic characters read as ASCII so far (typographic.h), in the
  // lines read as program lines (packed or left out).
  const TypographicReading& Typographic() const { return typographic_; }
  // Hands every line to `hook` (not owned) as well, with what it wants of
  // each line (asked once, here).
  void SetLineHook(PackLineHook* hook) {
    hook_ = hook;
    wantsTyped_ = hook != nullptr && hook->WantsTyped();
    // With -s the body as packed is the one stored.
    readsStored_ = hook != nullptr && hook->WantsStored() && !options_.keepSpaces;
  }

 private:
  void Start(ConversionSink& sink);
  void FeedText(std::string_view bytes, ConversionSink& sink);
  void PackLine(const TextLine& line, ConversionSink& sink);
  FaultPlace ConvertLine(const TextLine& line);

  // The keys of the line just accepted, from the converter's parts of it;
  // the line as typed read again when first asked for.
  class AcceptedKeys final : public TypedKeys {
   public:
    void NextLine(Packer& packer, std::string_view readLine) {
      packer_ = &packer;
      read_ = readLine;
      typedRead_ = false;
    }
    size_t Count() const override;
    std::string_view Typed() const override;
    std::string_view Stored() const override;
    size_t KeyOfTyped(size_t offset) const override;
    size_t StoredStart() const override;
    uint64_t ColumnOf(size_t key) const override;
    std::string_view TextOf(size_t key, size_t end) const override;

   private:
    size_t ReadOffsetOf(size_t key) const;
    void ReadTyped() const;
    Packer* packer_ = nullptr;  // the line's: set for each line, so a Packer may move
    std::string_view read_;     // the line as the converter read it
    mutable bool typedRead_ = false;
    mutable std::string line_;
    mutable std::string typed_;
    mutable std::string stored_;
  };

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
  bool wantsTyped_ = false;
  bool readsStored_ = false;
  std::string typed_;
  LeftOutLines leftOut_;
  std::string stored_;
  TypographicReader typographicReader_;
  TypographicReading typographic_;
  AcceptedKeys keys_;
};

}  // namespace c64
