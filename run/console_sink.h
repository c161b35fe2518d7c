// Where a conversion's bytes and events go in a console program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/names_shown.h"
#include "core/convert.h"
#include "core/line_warnings.h"
#include "files/files.h"
#include "run/report_spool.h"

namespace c64 {

// Where a conversion's bytes and events go in a console program: the output
// files, and the progress figure and invalid-line messages on the console.
class ConsoleSink final : public ConversionSink {
 public:
  ConsoleSink(Console& console, int progressRow, OutputFile* program, OutputFile* listing)
      : console_(console), progressRow_(progressRow), program_(program), listing_(listing) {}
  // Each invalid line's reason also goes into `report`, one line each, in
  // the form compilers use: `NAME:LINE:COLUMN: REASON` (without COLUMN where
  // the fault is the line's as a whole).
  // The name is outside input, bound for a stream that may be a terminal:
  // its control characters are shown as '?', as the console shows them.
  void ReportReasonsInto(std::string_view inputName, ReportSpool& report) {
    inputName_ = NameAsShown(inputName);
    report_ = &report;
  }
  // One more line of that report, for a text line that is no invalid line
  // (column 0: none); nothing without a report.
  void ReportReason(uint64_t textLine, size_t column, std::string_view reason);
  // The packed lines' warnings into that report, once the run has ended,
  // each among the reasons in listing order: `NAME:LINE:COLUMN: warning: TEXT`.
  void ReportWarnings(const std::vector<LineWarning>& warnings);
  void WriteProgram(std::string_view bytes) override;
  void WriteListing(std::string_view bytes) override;
  void Report(const Event& event) override;

 private:
  Console& console_;
  int progressRow_;
  // Most lines repeat the figure of the line before: its text is made once.
  int32_t figurePercent_ = -1;
  std::string figure_;
  OutputFile* program_;
  OutputFile* listing_;
  std::string inputName_;
  ReportSpool* report_ = nullptr;
  std::string reportLine_;
};

}  // namespace c64
