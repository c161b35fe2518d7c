// The option -k ALG of both programs: the magazines' line codes (core/
// line_codes.h) on the command line, in NAME.ref, and on the console.
#pragma once

#include <optional>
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

// Reads the code table `name`, no further than a table can reach (its end,
// or a byte past kLongestCodeTable); a missing file is an empty table, any
// other failure the stop. A file that is no table, too long or no text, gets
// the bell and "ERROR: File `NAME` is no table of line codes: ...", and no
// table comes back.
std::optional<CodeTable> ReadCodeTableFile(const std::string& name, const FilePorts& files,
                                           Console& console);

// After a packing run: the CHECK lines (CodeCheckLines), the table's name
// as the console shows every name.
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
