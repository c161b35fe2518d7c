// The web page's way into the core: C functions over buffers in the module's
// memory. The page copies the input bytes into a buffer from web_alloc, runs
// one conversion and reads the result record and the bytes it points at,
// which stay until the next call. The page makes a fresh instance of the
// module for every conversion, so that a conversion always starts from clean
// memory. Packing goes in steps (start, feed piece by piece, finish), so that
// the page can show how far it got and stop it between pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/control_names.h"
#include "core/convert.h"
#include "core/file_names.h"
#include "core/program_format.h"

namespace {

// How a listing of a program file ended, as the page reads it.
enum class WebListEnd : uint32_t { Complete = 0, NotAProgram = 1, Cut = 2 };

// The records the page reads are all 32-bit fields, little endian. Their
// offsets are named in web/app.js (kResult, kMessage, kText, kName); the
// checks after each record keep the two in step.

// A line left out of the program.
struct WebMessage {
  uint32_t sourceLine;    // the text line, counted from 1
  uint32_t sourceOffset;  // where that line starts in the input
  uint32_t sourceLength;  // its length without the line end
  uint32_t fault;         // a c64::LineFault
  uint32_t column;        // where in the line, from 1; 0 for the whole line
  uint32_t width;         // bytes from the column on
};
static_assert(offsetof(WebMessage, sourceLine) == 0);
static_assert(offsetof(WebMessage, sourceOffset) == 4);
static_assert(offsetof(WebMessage, sourceLength) == 8);
static_assert(offsetof(WebMessage, fault) == 12);
static_assert(offsetof(WebMessage, column) == 16);
static_assert(offsetof(WebMessage, width) == 20);
static_assert(sizeof(WebMessage) == 24);

struct WebResult {
  uint32_t programPointer;  // NAME.bas (packing only)
  uint32_t programSize;
  uint32_t listingPointer;  // NAME.out when packing, NAME.txt when listing
  uint32_t listingSize;
  uint32_t listEnd;             // a WebListEnd (listing only)
  uint32_t loadAddress;         // the file's first word (listing only, when it has one)
  uint32_t programLoadAddress;  // where a BASIC program is stored
  uint32_t linesRead;           // text lines read, empty lines and comments included (packing)
  uint32_t linesPacked;         // lines in the program (packing)
  uint32_t messageCount;
  uint32_t messagesPointer;  // WebMessage[messageCount]
};
static_assert(offsetof(WebResult, programPointer) == 0);
static_assert(offsetof(WebResult, programSize) == 4);
static_assert(offsetof(WebResult, listingPointer) == 8);
static_assert(offsetof(WebResult, listingSize) == 12);
static_assert(offsetof(WebResult, listEnd) == 16);
static_assert(offsetof(WebResult, loadAddress) == 20);
static_assert(offsetof(WebResult, programLoadAddress) == 24);
static_assert(offsetof(WebResult, linesRead) == 28);
static_assert(offsetof(WebResult, linesPacked) == 32);
static_assert(offsetof(WebResult, messageCount) == 36);
static_assert(offsetof(WebResult, messagesPointer) == 40);
static_assert(sizeof(WebResult) == 44);

// A text in the module's memory: a reason, a file name.
struct WebText {
  uint32_t pointer;
  uint32_t size;
};
static_assert(offsetof(WebText, pointer) == 0);
static_assert(offsetof(WebText, size) == 4);
static_assert(sizeof(WebText) == 8);

// One of the names the lister writes, for the page's table of names.
struct WebName {
  uint32_t code;
  WebText name;
};
static_assert(offsetof(WebName, code) == 0);
static_assert(offsetof(WebName, name) == 4);
static_assert(sizeof(WebName) == 12);

// The module's memory is 32 bits wide, so every size and offset in it fits.
uint32_t Address(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

uint32_t Word(uint64_t value) {
  return static_cast<uint32_t>(value);
}

WebText TextOf(std::string_view text) {
  return {Address(text.data()), Word(text.size())};
}

// Collects what a conversion writes and reports.
class Collector : public c64::ConversionSink {
 public:
  void WriteProgram(std::string_view bytes) override { program += bytes; }
  void WriteListing(std::string_view bytes) override {
    listing += bytes;
    ++listingWrites;
  }
  void Report(const c64::Event& event) override {
    if (event.kind != c64::Event::Kind::InvalidLine) return;
    messages.push_back({Word(event.sourceLine), Word(event.sourceOffset), Word(event.sourceLength),
                        static_cast<uint32_t>(event.fault.fault), Word(event.fault.column),
                        Word(event.fault.width)});
  }

  std::string program;
  std::string listing;
  uint64_t listingWrites = 0;  // packing writes each accepted line once
  std::vector<WebMessage> messages;
};

// What the last conversion gave; the page reads it before the next one.
struct Kept {
  std::string_view input;
  size_t fed = 0;  // bytes of the input fed to the packer
  std::optional<c64::Packer> packer;
  Collector out;
  std::string name;
  WebText nameRecord{};
  WebResult result{};
};

Kept& Current() {
  static Kept kept;
  return kept;
}

Kept& NewResult() {
  Kept& kept = Current();
  kept = Kept{};
  kept.result.programLoadAddress = c64::kLoadAddress;
  return kept;
}

const WebResult* Finished(Kept& kept) {
  WebResult& result = kept.result;
  result.programPointer = Address(kept.out.program.data());
  result.programSize = Word(kept.out.program.size());
  result.listingPointer = Address(kept.out.listing.data());
  result.listingSize = Word(kept.out.listing.size());
  result.messageCount = Word(kept.out.messages.size());
  result.messagesPointer = Address(kept.out.messages.data());
  return &result;
}

}  // namespace

extern "C" {

__attribute__((export_name("web_alloc"))) void* web_alloc(uint32_t size) {
  return std::malloc(size == 0 ? 1 : size);
}

// Packing a listing into NAME.bas and NAME.out, with a record of every line
// left out: start with the whole input, feed it in pieces, finish.
__attribute__((export_name("web_pack_start"))) void web_pack_start(const char* input, uint32_t size,
                                                                   uint32_t withNames) {
  Kept& kept = NewResult();
  kept.input = std::string_view(input, size);
  kept.packer.emplace(size, c64::PackOptions{.withListing = true, .withNames = withNames != 0});
}

// Feeds up to `size` more bytes of the input; returns how many are fed in all.
__attribute__((export_name("web_pack_feed"))) uint32_t web_pack_feed(uint32_t size) {
  Kept& kept = Current();
  if (!kept.packer) return 0;
  const std::string_view piece = kept.input.substr(kept.fed, size);
  kept.packer->Feed(piece, kept.out);
  kept.fed += piece.size();
  return Word(kept.fed);
}

__attribute__((export_name("web_pack_finish"))) const WebResult* web_pack_finish() {
  Kept& kept = Current();
  if (!kept.packer) return nullptr;
  kept.packer->Finish(kept.out);
  kept.result.linesRead = Word(kept.packer->LinesRead());
  kept.result.linesPacked = Word(kept.out.listingWrites);
  return Finished(kept);
}

// A program file into NAME.txt.
__attribute__((export_name("web_list"))) const WebResult* web_list(const char* input, uint32_t size,
                                                                   uint32_t withNames) {
  const std::string_view program(input, size);
  c64::ListResult listed = c64::List(program, {.withNames = withNames != 0});
  Kept& kept = NewResult();
  kept.out.listing = std::move(listed.listing);
  WebResult& result = kept.result;
  switch (listed.end) {
    case c64::ListEnd::Complete:
      result.listEnd = static_cast<uint32_t>(WebListEnd::Complete);
      break;
    case c64::ListEnd::NotAProgram:
      result.listEnd = static_cast<uint32_t>(WebListEnd::NotAProgram);
      break;
    case c64::ListEnd::Cut:
      result.listEnd = static_cast<uint32_t>(WebListEnd::Cut);
      break;
  }
  if (program.size() >= 2) result.loadAddress = c64::WordAt(program, 0);
  return Finished(kept);
}

// NAME, the part of a file name that the outputs are named after.
__attribute__((export_name("web_file_name"))) const WebText* web_file_name(const char* path,
                                                                           uint32_t size) {
  Kept& kept = NewResult();
  kept.name = c64::SplitFileName(std::string_view(path, size)).name;
  kept.nameRecord = TextOf(kept.name);
  return &kept.nameRecord;
}

// Why a line was left out, in words, for a fault of a WebMessage.
__attribute__((export_name("web_fault_text"))) const WebText* web_fault_text(uint32_t fault) {
  static WebText record;
  record = TextOf(c64::LineFaultText(static_cast<c64::LineFault>(fault)));
  return &record;
}

// The names the lister writes, each with its code, in the table's order;
// the count is in `count`.
__attribute__((export_name("web_control_names"))) const WebName* web_control_names(
    uint32_t* count) {
  static std::vector<WebName> names;
  names.clear();
  for (const c64::ControlName& entry : c64::kControlNames) {
    if (entry.Written()) names.push_back({entry.code, TextOf(entry.name)});
  }
  *count = Word(names.size());
  return names.data();
}

}  // extern "C"
