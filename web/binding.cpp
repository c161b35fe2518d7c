// The web page's way into the core: C functions over buffers in the module's
// memory. The page copies the input bytes into a buffer from web_alloc, runs
// one conversion and reads the result record and the bytes it points at,
// which stay until the next call. The page makes a fresh instance of the
// module for every conversion, so that a conversion always starts from clean
// memory. Packing goes in steps (start, feed piece by piece, finish), so that
// the page can show how far it got and stop it between pieces.
#include "web/binding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes/checksums.h"
#include "core/codes/line_codes.h"
#include "core/control_names.h"
#include "core/convert.h"
#include "core/d64/disk_image.h"
#include "core/file_names.h"
#include "core/line_warnings.h"
#include "core/notes.h"
#include "core/program_format.h"

namespace web {

void AppendPlaces(const FieldPlace* first, size_t count, std::string& layout) {
  for (size_t i = 0; i < count; ++i) {
    layout += first[i].record;
    layout += '.';
    layout += first[i].field;
    layout += '=';
    layout += std::to_string(first[i].offset);
    layout += ';';
  }
}

}  // namespace web

namespace {

using web::Address;
using web::TextOf;
using web::WebText;
using web::Word;

// How a listing of a program file ended, as the page reads it.
enum class WebListEnd : uint32_t { Complete = 0, NotAProgram = 1, Cut = 2 };

// The records the page reads are all 32-bit fields, little endian; the page
// finds their fields through web_layout.

// A line left out of the program.
struct WebMessage {
  uint32_t sourceLine;    // the text line, counted from 1
  uint32_t sourceOffset;  // where that line starts in the input
  uint32_t sourceLength;  // its length without the line end
  uint32_t fault;         // a c64::LineFault
  uint32_t column;        // where in the line, from 1; 0 for the whole line
  uint32_t width;         // bytes from the column on
  WebText reason;         // the core's words, with what the fault names
};

// A warning of a packed line (core/line_warnings.h).
struct WebWarning {
  uint32_t sourceLine;    // the text line, counted from 1
  uint32_t sourceOffset;  // where that line starts in the input
  uint32_t sourceLength;  // its length without the line end
  uint32_t kind;          // a c64::WarningKind
  uint32_t column;        // where in the line, from 1
  uint32_t width;         // bytes from the column on
  WebText text;           // the core's words
};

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
  uint32_t utf16;            // packing: the listing is UTF-16 text, refused unread
  uint32_t programBytes;     // listing: the file's bytes up to its end marker
  uint32_t checkCount;       // packing with a magazine's codes: the CHECK lines
  uint32_t checksPointer;    // WebText[checkCount]
  uint32_t warningCount;     // packing: the packed lines' warnings, in listing order
  uint32_t warningsPointer;  // WebWarning[warningCount]
};

// One of the names the lister writes, for the page's table of names.
struct WebName {
  uint32_t code;
  WebText name;
};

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
                        Word(event.fault.width), WebText{}});
    reasons.push_back(event.reason);
  }

  std::string program;
  std::string listing;
  uint64_t listingWrites = 0;  // packing writes each accepted line once
  std::vector<WebMessage> messages;
  std::vector<std::string> reasons;  // one a message, pointed at once all are in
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
  std::unique_ptr<c64::PackCodeCheck> check;    // when a magazine is chosen
  std::unique_ptr<c64::LineWarnings> warnings;  // between the clues and the check
  std::unique_ptr<c64::ListingClues> clues;     // the packer's hook, before the warnings
  std::vector<WebWarning> warningRecords;
  c64::PackOptions packOptions;
  const c64::ChecksumInfo* checksum = nullptr;
  bool listed = false;  // the last conversion listed a program
  c64::ListOptions listOptions;
  c64::EditorBreakingLines editorBreaking;
  std::string summary;
  WebText summaryRecord{};
  std::vector<std::string> checks;
  std::vector<WebText> checkRecords;
  std::string image;
  WebText imageRecord{};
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
  for (size_t i = 0; i < kept.out.messages.size(); ++i) {
    kept.out.messages[i].reason = TextOf(kept.out.reasons[i]);
  }
  result.messageCount = Word(kept.out.messages.size());
  result.messagesPointer = Address(kept.out.messages.data());
  return &result;
}

// The outputs as the page's script names them, in OutputKind's order.
constexpr std::string_view kPageOutputKinds[] = {"program", "acceptedLines", "listing",
                                                 "codeTable"};
static_assert(std::size(kPageOutputKinds) == static_cast<size_t>(c64::OutputKind::CodeTable) + 1);

}  // namespace

extern "C" {

// Where each field of every record is: `Record.field=offset;` for each, and
// `Record.size=bytes;`, taken from the records, so the page copies none.
__attribute__((export_name("web_layout"))) const WebText* web_layout() {
  static std::string layout;
  static WebText record;
  static constexpr web::FieldPlace kPlaces[] = {
      WEB_FIELD(WebText, pointer),
      WEB_FIELD(WebText, size),
      WEB_SIZE(WebText),
      WEB_FIELD(WebMessage, sourceLine),
      WEB_FIELD(WebMessage, sourceOffset),
      WEB_FIELD(WebMessage, sourceLength),
      WEB_FIELD(WebMessage, fault),
      WEB_FIELD(WebMessage, column),
      WEB_FIELD(WebMessage, width),
      WEB_FIELD(WebMessage, reason),
      WEB_SIZE(WebMessage),
      WEB_FIELD(WebResult, programPointer),
      WEB_FIELD(WebResult, programSize),
      WEB_FIELD(WebResult, listingPointer),
      WEB_FIELD(WebResult, listingSize),
      WEB_FIELD(WebResult, listEnd),
      WEB_FIELD(WebResult, loadAddress),
      WEB_FIELD(WebResult, programLoadAddress),
      WEB_FIELD(WebResult, linesRead),
      WEB_FIELD(WebResult, linesPacked),
      WEB_FIELD(WebResult, messageCount),
      WEB_FIELD(WebResult, messagesPointer),
      WEB_FIELD(WebResult, utf16),
      WEB_FIELD(WebResult, programBytes),
      WEB_FIELD(WebResult, checkCount),
      WEB_FIELD(WebResult, checksPointer),
      WEB_FIELD(WebResult, warningCount),
      WEB_FIELD(WebResult, warningsPointer),
      WEB_FIELD(WebWarning, sourceLine),
      WEB_FIELD(WebWarning, sourceOffset),
      WEB_FIELD(WebWarning, sourceLength),
      WEB_FIELD(WebWarning, kind),
      WEB_FIELD(WebWarning, column),
      WEB_FIELD(WebWarning, width),
      WEB_FIELD(WebWarning, text),
      WEB_SIZE(WebWarning),
      WEB_FIELD(WebName, code),
      WEB_FIELD(WebName, name),
      WEB_SIZE(WebName),
  };
  layout.clear();
  web::AppendPlaces(kPlaces, std::size(kPlaces), layout);
  web::AppendPlaces(web::kWebOptionPlaces, std::size(web::kWebOptionPlaces), layout);
  web::AppendCodePlaces(layout);
  web::AppendImagePlaces(layout);
  record = TextOf(layout);
  return &record;
}

__attribute__((export_name("web_alloc"))) void* web_alloc(uint32_t size) {
  return std::malloc(size == 0 ? 1 : size);
}

// Packing a listing into NAME.bas and NAME.out, with a record of every line
// left out: start with the whole input, feed it in pieces, finish.
// `options` are WebOption bits. A UTF-16 listing is refused unread, as the
// console refuses it: feeding it packs nothing.
// `checksum` is 0, or one more than a magazine's place in c64::kChecksums:
// its printed codes are taken off the lines and compared, as `-k` does.
__attribute__((export_name("web_pack_start"))) void web_pack_start(const char* input, uint32_t size,
                                                                   uint32_t options,
                                                                   uint32_t checksum) {
  Kept& kept = NewResult();
  kept.input = std::string_view(input, size);
  c64::PackOptions packOptions = web::PackOptionsOf(options);
  packOptions.withListing = true;
  packOptions.withReasons = true;
  const c64::ChecksumInfo* info = web::ChecksumOf(checksum);
  // Ahoy!'s brackets are read with names, as `-c -k ahoy*` reads them.
  packOptions.bracketNames = c64::ReadsBrackets(packOptions.withNames, info);
  kept.packer.emplace(size, packOptions);
  kept.packOptions = packOptions;
  kept.checksum = info;
  if (info != nullptr) kept.check = std::make_unique<c64::PackCodeCheck>(*info, nullptr);
  kept.warnings = std::make_unique<c64::LineWarnings>(packOptions, kept.check.get());
  kept.clues = std::make_unique<c64::ListingClues>(kept.warnings.get());
  kept.packer->SetLineHook(kept.clues.get());
  if (c64::CheckListingStart(kept.input) == c64::ListingStart::Utf16) {
    kept.result.utf16 = 1;
    kept.fed = size;
  }
}

// Feeds up to `size` more bytes of the input; returns how many are fed in all.
__attribute__((export_name("web_pack_feed"))) uint32_t web_pack_feed(uint32_t size) {
  Kept& kept = Current();
  if (!kept.packer) return 0;
  if (kept.result.utf16 != 0) return Word(kept.fed);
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
  for (const c64::LineWarning& warning : kept.warnings->Finish()) {
    kept.warningRecords.push_back({Word(warning.textLine), Word(warning.inputOffset),
                                   Word(warning.inputLength), static_cast<uint32_t>(warning.kind),
                                   Word(warning.column), Word(warning.width),
                                   TextOf(warning.text)});
  }
  kept.result.warningCount = Word(kept.warningRecords.size());
  kept.result.warningsPointer = Address(kept.warningRecords.data());
  if (kept.check) {
    kept.checks = web::CheckLines(*kept.check);
    for (const std::string& line : kept.checks) kept.checkRecords.push_back(TextOf(line));
    kept.result.checkCount = Word(kept.checkRecords.size());
    kept.result.checksPointer = Address(kept.checkRecords.data());
  }
  return Finished(kept);
}

// A program file into NAME.txt.
__attribute__((export_name("web_list"))) const WebResult* web_list(const char* input, uint32_t size,
                                                                   uint32_t options) {
  const std::string_view program(input, size);
  c64::ListResult listed = c64::List(program, web::ListOptionsOf(options));
  Kept& kept = NewResult();
  kept.out.listing = std::move(listed.listing);
  kept.listed = true;
  kept.listOptions = web::ListOptionsOf(options);
  kept.editorBreaking = listed.editorBreaking;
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
  result.programBytes = Word(listed.programBytes);
  return Finished(kept);
}

// Each output's extension, as the core names the outputs, in OutputKind's
// order: `program=.bas;acceptedLines=.out;listing=.txt;codeTable=.ref;`.
__attribute__((export_name("web_output_extensions"))) const WebText* web_output_extensions() {
  static std::string text;
  static WebText record;
  text.clear();
  for (size_t kind = 0; kind < std::size(kPageOutputKinds); ++kind) {
    ((text += kPageOutputKinds[kind]) += '=') +=
        c64::OutputExtension(static_cast<c64::OutputKind>(kind));
    text += ';';
  }
  record = TextOf(text);
  return &record;
}

// NAME, the part of a file name that the outputs are named after, then the
// outputs' names in OutputKind's order: NAME.bas, NAME.out, NAME.txt and
// NAME.ref. `count` gets how many there are.
__attribute__((export_name("web_output_names"))) const WebText* web_output_names(const char* path,
                                                                                 uint32_t size,
                                                                                 uint32_t* count) {
  static std::array<std::string, std::size(kPageOutputKinds) + 1> names;
  static std::array<WebText, names.size()> records;
  names[0] = c64::SplitFileName(std::string_view(path, size)).name;
  for (size_t kind = 0; kind + 1 < names.size(); ++kind) {
    names[kind + 1] = c64::OutputName(names[0], static_cast<c64::OutputKind>(kind));
  }
  for (size_t i = 0; i < names.size(); ++i) records[i] = TextOf(names[i]);
  *count = Word(records.size());
  return records.data();
}

// A NOTE line as the console writes it, in a text of its own; an empty text
// for none.
const WebText* NoteRecord(const std::optional<c64::Note>& note) {
  static std::string text;
  static WebText record;
  text = note ? c64::NoteText(*note) : std::string();
  record = TextOf(text);
  return &record;
}

// The program `name` of `programSize` bytes (its load address left out),
// when it needs more than BASIC memory.
__attribute__((export_name("web_basic_memory_note"))) const WebText* web_basic_memory_note(
    const char* name, uint32_t size, uint32_t programSize) {
  return NoteRecord(c64::BasicMemoryNote(std::string_view(name, size), programSize));
}

// `count` bytes after the end of a program, which are not in the listing `name`.
__attribute__((export_name("web_bytes_after_end_note"))) const WebText* web_bytes_after_end_note(
    const char* name, uint32_t size, uint32_t count) {
  return NoteRecord(c64::BytesAfterEndNote(std::string_view(name, size), count));
}

// The program just packed on a new disk image, as `baspack -d IMAGE` makes
// one for a missing IMAGE: the PRG file and the disk named after NAME.
// Empty when it does not fit (it always does, as BASIC memory is smaller).
__attribute__((export_name("web_program_image"))) const WebText* web_program_image(const char* name,
                                                                                   uint32_t size) {
  Kept& kept = Current();
  const std::string onDisk = c64::d64::NameOnDisk(std::string_view(name, size));
  c64::d64::PutResult put =
      c64::d64::PutFile(c64::d64::FormatImage(onDisk, "00"), onDisk, kept.out.program);
  kept.image = put.outcome == c64::d64::PutResult::Outcome::Written ? std::move(put.image) : "";
  kept.imageRecord = TextOf(kept.image);
  return &kept.imageRecord;
}

// The summary's NOTE lines after the last conversion, each ended by a line
// end, as the console writes them after a run, naming the page's controls
// where the console names its options; `name` is the listing's name as shown
// (what was packed, or NAME.txt of what was listed). The page lists every
// line left out with its reason, as -v does, so that line is not among them.
__attribute__((export_name("web_summary"))) const WebText* web_summary(const char* name,
                                                                       uint32_t size) {
  Kept& kept = Current();
  const std::string_view shownName(name, size);
  std::vector<c64::Note> notes;
  if (kept.listed) {
    notes =
        c64::ListSummary(shownName, kept.listOptions, kept.editorBreaking, web::kPageOptionWords);
  } else if (kept.packer) {
    notes = c64::PackSummary(
        {.listingName = shownName,
         .options = kept.packOptions,
         .withReasons = true,
         .checksum = kept.checksum,
         .leftOut = kept.packer->LeftOut(),
         .clues = kept.clues.get(),
         // The page has no NAME.ref: Ahoy!'s codes are
         // shown, none compared, so none is counted.
         .check = kept.check && kept.checksum->form != c64::CodeForm::TableOfRef ? kept.check.get()
                                                                                 : nullptr,
         .tableName = {},
         .typographic = kept.packer->Typographic()},
        web::kPageOptionWords);
  }
  kept.summary.clear();
  for (const c64::Note& note : notes) (kept.summary += c64::NoteText(note)) += '\n';
  kept.summaryRecord = TextOf(kept.summary);
  return &kept.summaryRecord;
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
