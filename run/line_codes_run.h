// The option -k ALG of both programs: the magazines' line codes (core/
// line_codes.h) on the command line, in NAME.ref, and on the console.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "core/codes/checksums.h"
#include "core/codes/line_codes.h"
#include "files/files.h"
#include "ports/file_system.h"
#include "run/console_sink.h"

namespace c64 {

// Takes `-k ALG` off a command line whose last argument is the file name:
// `-k` among the ones before it, once, followed by one of the names of
// kChecksums (then in `checksum`) that is not the last argument itself. The
// other arguments go to `rest` in their order. False for a wrong -k.
bool TakeChecksumOption(std::span<const std::string_view> arguments,
                        std::vector<std::string_view>& rest, const ChecksumInfo*& checksum);

// NAME.ref beside a listing `path`: the same folder and name, its
// extension replaced.
std::string CodeTableName(std::string_view path);

// Reads the code table `name`; a missing file is an empty table, any other
// failure the stop.
CodeTable ReadCodeTableFile(const std::string& name, const FilePorts& files);

// After a packing run: a CHECK line for each faulty row of the table, each
// line whose code differs, or, when no line had a printed code, one saying so.
void WriteCodeChecks(Console& console, const PackCodeCheck& check, const CodeTable* table,
                     std::string_view tableName);

// With -v: each line whose code differs also goes into the reasons report,
// in the words of its CHECK line, as it is found, so that the report keeps
// listing order among the invalid lines.
class CodeReasons final : public PackLineHook {
 public:
  CodeReasons(PackCodeCheck& check, ConsoleSink& sink) : check_(check), sink_(sink) {}
  std::string_view Before(std::string_view sourceLine, uint64_t textLine) override;
  bool WantsTyped() const override { return check_.WantsTyped(); }
  bool WantsStored() const override { return check_.WantsStored(); }
  void Accepted(const AcceptedLine& line, std::string& listingLine) override;

 private:
  PackCodeCheck& check_;
  ConsoleSink& sink_;
  uint64_t textLine_ = 0;
};

}  // namespace c64
