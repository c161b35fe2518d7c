// The web page's way into the core: C functions over buffers in the module's
// memory. The page copies the input bytes into a buffer from web_alloc, runs
// one conversion and reads the result record (all fields 32-bit, little
// endian) and the bytes it points at, which stay until the next call. The
// page makes a fresh instance of the module for every conversion, so that a
// conversion always starts from clean memory.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/convert.h"
#include "core/file_names.h"
#include "core/program_format.h"

namespace {

// How a listing of a program file ended, as the page reads it.
enum class WebListEnd : uint32_t { Complete = 0, NotAProgram = 1, Cut = 2 };

struct WebMessage {
  uint32_t sourceLine;    // the text line, counted from 1
  uint32_t sourceOffset;  // where that line starts in the input
  uint32_t sourceLength;  // its length without the line end
  uint32_t textPointer;   // the message as the console writes it, without the bell
  uint32_t textSize;
};

struct WebResult {
  uint32_t programPointer;  // NAME.bas (packing only)
  uint32_t programSize;
  uint32_t listingPointer;  // NAME.out when packing, NAME.txt when listing
  uint32_t listingSize;
  uint32_t listEnd;             // a WebListEnd (listing only)
  uint32_t loadAddress;         // the file's first word (listing only, when it has one)
  uint32_t programLoadAddress;  // where a BASIC program is stored
  uint32_t messageCount;
  uint32_t messagesPointer;  // WebMessage[messageCount]
};

// The module's memory is 32 bits wide, so every size and offset in it fits.
uint32_t Address(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// What the last conversion gave; the page reads it before the next one.
struct Kept {
  std::string program;
  std::string listing;
  std::string messageTexts;
  std::vector<WebMessage> messages;
  std::string name;
  WebResult result;
};

Kept& NewResult() {
  static Kept kept;
  kept = Kept{};
  kept.result.programLoadAddress = c64::kLoadAddress;
  return kept;
}

}  // namespace

extern "C" {

__attribute__((export_name("web_alloc"))) void* web_alloc(uint32_t size) {
  return std::malloc(size == 0 ? 1 : size);
}

// A listing into NAME.bas and NAME.out, with a message for every line left out.
__attribute__((export_name("web_pack"))) const WebResult* web_pack(const char* input,
                                                                   uint32_t size) {
  c64::PackResult packed = c64::Pack(std::string_view(input, size), {.withListing = true});
  Kept& kept = NewResult();
  kept.program = std::move(packed.program);
  kept.listing = std::move(packed.listing);
  std::vector<uint32_t> textStarts;
  for (const c64::Event& event : packed.events) {
    if (event.kind != c64::Event::Kind::InvalidLine) continue;
    const std::string message = c64::InvalidLineMessage(event.errorCount);
    std::string_view text = message;
    if (!text.empty() && text.front() == '\a') text.remove_prefix(1);
    textStarts.push_back(static_cast<uint32_t>(kept.messageTexts.size()));
    kept.messageTexts += text;
    kept.messages.push_back(
        {static_cast<uint32_t>(event.sourceLine), static_cast<uint32_t>(event.sourceOffset),
         static_cast<uint32_t>(event.sourceLength), 0, static_cast<uint32_t>(text.size())});
  }
  // The texts stay where they are once all are appended.
  for (size_t i = 0; i < kept.messages.size(); ++i) {
    kept.messages[i].textPointer = Address(kept.messageTexts.data() + textStarts[i]);
  }
  WebResult& result = kept.result;
  result.programPointer = Address(kept.program.data());
  result.programSize = static_cast<uint32_t>(kept.program.size());
  result.listingPointer = Address(kept.listing.data());
  result.listingSize = static_cast<uint32_t>(kept.listing.size());
  result.messageCount = static_cast<uint32_t>(kept.messages.size());
  result.messagesPointer = Address(kept.messages.data());
  return &result;
}

// A program file into NAME.txt.
__attribute__((export_name("web_list"))) const WebResult* web_list(const char* input,
                                                                   uint32_t size) {
  const std::string_view program(input, size);
  c64::ListResult listed = c64::List(program);
  Kept& kept = NewResult();
  kept.listing = std::move(listed.listing);
  WebResult& result = kept.result;
  result.listingPointer = Address(kept.listing.data());
  result.listingSize = static_cast<uint32_t>(kept.listing.size());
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
  return &result;
}

// NAME, the part of a file name that the outputs are named after; the result
// points at the text and the word after it holds its size.
__attribute__((export_name("web_file_name"))) const uint32_t* web_file_name(const char* path,
                                                                            uint32_t size) {
  Kept& kept = NewResult();
  kept.name = c64::SplitFileName(std::string_view(path, size)).name;
  static uint32_t record[2];
  record[0] = Address(kept.name.data());
  record[1] = static_cast<uint32_t>(kept.name.size());
  return record;
}

}  // extern "C"
