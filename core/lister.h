// A program file into a text listing, as one loop that the console
// programs, the tests, the fuzz targets, the benchmarks and the web page all
// run: bytes go in as they come, in pieces of any size; the listing and the
// events come out in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/conversion.h"
#include "core/convert_options.h"
#include "core/line_hooks.h"
#include "core/listing_line.h"
#include "core/program_format.h"

namespace c64 {

// How listing a program file ended.
enum class ListEnd {
  Complete,     // the end marker was read
  NotAProgram,  // not stored for 0x0801: nothing listed
  Cut,          // the input ended before the end marker (the stop 100)
};

// Listed lines that hold a byte a text editor splits the line at or cuts
// the file at (LF, CR, Ctrl-Z), which only names keep.
struct EditorBreakingLines {
  uint64_t count = 0;
  uint8_t firstByte = 0;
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
  const EditorBreakingLines& EditorBreaking() const { return editorBreaking_; }

 private:
  enum class Stage : uint8_t { LoadAddress, Header, Body, Done, NotAProgram };
  void WriteUnfinishedPiece(ConversionSink& sink);
  void EndLine(std::string_view body, ConversionSink& sink);
  void NoteEditorBreaking(std::string_view listed);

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
  EditorBreakingLines editorBreaking_;
  bool lineBreaksEditors_ = false;  // the line being listed, in pieces or whole
};

}  // namespace c64
