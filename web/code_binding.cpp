// The page's way to the magazines' line codes: each line's code as the text
// box is typed, and each printed code that differs, as `baspack -k` finds them.
#include <optional>
#include <string>
#include <vector>

#include "core/codes/checksums.h"
#include "core/codes/code_notes.h"
#include "core/codes/line_codes.h"
#include "core/packer.h"
#include "web/binding.h"

namespace web {

std::vector<std::string> CheckLines(const c64::PackCodeCheck& check) {
  std::vector<std::string> lines;
  for (const c64::CheckLine& line : c64::CodeCheckLines(check, nullptr, {})) {
    lines.push_back(c64::CheckLineText(line));
  }
  return lines;
}

namespace {

// One accepted line's code, by the text line it came from.
struct WebLineCode {
  uint32_t sourceLine;  // counted from 1
  uint32_t code;
  uint32_t printed;  // kNoPrinted when the line had none
  uint32_t differs;  // the printed code is another: check is the CHECK line
  WebText check;
};
constexpr uint32_t kNoPrinted = 256;

struct WebCodes {
  uint32_t count;
  uint32_t codesPointer;  // WebLineCode[count]
  uint32_t checkCount;
  uint32_t checksPointer;  // WebText[checkCount]
};

// Records each accepted line's code as the check computes it, by the text
// line it came from: the code is read back from where the check wrote it.
class CodeRecorder final : public c64::PackLineHook {
 public:
  CodeRecorder(const c64::ChecksumInfo& info, const c64::Packer& packer)
      : check(info, nullptr), packer_(packer) {}

  std::string_view Before(std::string_view sourceLine, uint64_t textLine) override {
    return check.Before(sourceLine, textLine);
  }
  bool WantsTyped() const override { return check.WantsTyped(); }
  bool WantsStored() const override { return check.WantsStored(); }
  void Accepted(const c64::AcceptedLine& accepted, std::string& listingLine) override {
    const size_t mismatches = check.Mismatches().size();
    const uint64_t compared = check.Compared();
    const size_t end = listingLine.size();
    check.Accepted(accepted, listingLine);
    const std::string_view added = std::string_view(listingLine).substr(end);
    const c64::CodeForm form = check.Info().form;
    std::optional<uint8_t> code;
    if (form == c64::CodeForm::TableOfRef) {
      code = c64::ReadLetterCode(added.substr(added.find_first_not_of(' ')));
    } else {
      code = c64::TakeOffPrintedCode(form, added).code;
    }
    WebLineCode line{Word(packer_.LinesRead()), code.value_or(0), kNoPrinted, 0, {}};
    if (check.Mismatches().size() > mismatches) {
      line.printed = check.Mismatches().back().printed;
      line.differs = 1;
      differing.push_back(check.Mismatches().size() - 1);
    } else if (check.Compared() > compared) {
      line.printed = line.code;
    }
    codes.push_back(line);
  }

  c64::PackCodeCheck check;
  std::vector<WebLineCode> codes;
  std::vector<size_t> differing;  // the mismatch of each differing line, in order

 private:
  const c64::Packer& packer_;
};

// Only the codes are wanted: what the packer writes goes nowhere.
class Discard final : public c64::ConversionSink {
 public:
  void WriteProgram(std::string_view) override {}
  void WriteListing(std::string_view) override {}
  void Report(const c64::Event&) override {}
};

struct KeptCodes {
  std::vector<WebLineCode> codes;
  std::vector<std::string> checks;
  std::vector<WebText> checkRecords;
  WebCodes result{};
};

}  // namespace

void AppendCodePlaces(std::string& layout) {
  static constexpr FieldPlace kPlaces[] = {
      WEB_FIELD(WebLineCode, sourceLine), WEB_FIELD(WebLineCode, code),
      WEB_FIELD(WebLineCode, printed),    WEB_FIELD(WebLineCode, differs),
      WEB_FIELD(WebLineCode, check),      WEB_SIZE(WebLineCode),
      WEB_FIELD(WebCodes, count),         WEB_FIELD(WebCodes, codesPointer),
      WEB_FIELD(WebCodes, checkCount),    WEB_FIELD(WebCodes, checksPointer),
  };
  AppendPlaces(kPlaces, std::size(kPlaces), layout);
  layout += "WebLineCode.noPrinted=" + std::to_string(kNoPrinted) + ";";
}

}  // namespace web

using web::Address;
using web::TextOf;
using web::WebText;
using web::Word;

extern "C" {

// The code of every accepted line of a listing for magazine `checksum` (as
// web::ChecksumOf takes it), packed with `options`: the codes `baspack -k`
// writes into NAME.out, and its CHECK lines.
__attribute__((export_name("web_line_codes"))) const web::WebCodes* web_line_codes(
    const char* input, uint32_t size, uint32_t options, uint32_t checksum) {
  static web::KeptCodes kept;
  kept = web::KeptCodes{};
  const c64::ChecksumInfo* info = web::ChecksumOf(checksum);
  if (info == nullptr) return &kept.result;
  c64::Packer packer(size, web::PackOptionsOf(options));
  web::CodeRecorder recorder(*info, packer);
  packer.SetLineHook(&recorder);
  web::Discard unused;
  packer.Feed(std::string_view(input, size), unused);
  packer.Finish(unused);
  kept.codes = std::move(recorder.codes);
  kept.checks = web::CheckLines(recorder.check);
  size_t next = 0;
  for (web::WebLineCode& line : kept.codes) {
    if (line.differs != 0) line.check = TextOf(kept.checks[recorder.differing[next++]]);
  }
  for (const std::string& line : kept.checks) kept.checkRecords.push_back(TextOf(line));
  kept.result = {Word(kept.codes.size()), Address(kept.codes.data()),
                 Word(kept.checkRecords.size()), Address(kept.checkRecords.data())};
  return &kept.result;
}

// A code as magazine `checksum` prints it, without its frame: "063", "34", "AP".
__attribute__((export_name("web_code_text"))) const WebText* web_code_text(uint32_t checksum,
                                                                           uint32_t code) {
  static std::string text;
  static WebText record;
  const c64::ChecksumInfo* info = web::ChecksumOf(checksum);
  text = info == nullptr ? "" : c64::CodeText(info->form, static_cast<uint8_t>(code));
  record = TextOf(text);
  return &record;
}

// The magazines' names as `-k` takes them, in web::ChecksumOf's order (from
// 1); the count is in `count`.
__attribute__((export_name("web_checksums"))) const WebText* web_checksums(uint32_t* count) {
  static std::vector<WebText> names;
  names.clear();
  for (const c64::ChecksumInfo& info : c64::kChecksums) names.push_back(TextOf(info.name));
  *count = Word(names.size());
  return names.data();
}

}  // extern "C"
