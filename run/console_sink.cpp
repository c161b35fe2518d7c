/*
 * Sends a conversion's bytes to the output files, its events to the console, and the reasons and
 * warnings to a report if one was set. Reasons are appended as they come up, while the warnings
 * arrive together later and the spool is asked to put them in order. Output files and report are
 * optional: a null pointer drops what was meant for it.
 */
#include "run/console_sink.h"

#include "core/numbers.h"
#include "run/messages.h"

namespace c64 {

void ConsoleSink::WriteProgram(std::string_view bytes) {
  if (program_ != nullptr) program_->Write(bytes);
}

void ConsoleSink::WriteListing(std::string_view bytes) {
  if (listing_ != nullptr) listing_->Write(bytes);
}

void ConsoleSink::Report(const Event& event) {
  if (event.kind == Event::Kind::Progress) {
    // The figure starts at -1, so a first event of 0 per cent still builds its text.
    if (event.percent != figurePercent_) {
      figurePercent_ = event.percent;
      figure_ = ProgressFigure(event.percent);
    }
    console_.ShowProgress(progressRow_, figure_);
  } else {
    console_.Write(InvalidLineMessage(event.errorCount));
    // Clears the rest of the row while the cursor is still on it, before the line end moves on.
    console_.ClearToRowEnd();
    console_.WriteLineEnd();
    if (report_ != nullptr) ReportReason(event.sourceLine, event.fault.column, ReasonOf(event));
  }
}

void ConsoleSink::ReportReason(uint64_t textLine, size_t column, std::string_view reason) {
  if (report_ == nullptr) return;
  reportLine_.clear();
  ((reportLine_ += inputName_) += ':') += NumberToText(static_cast<int64_t>(textLine));
  if (column > 0) (reportLine_ += ':') += NumberToText(static_cast<int64_t>(column));
  ((reportLine_ += ": ") += reason) += '\n';
  report_->Append(reportLine_);
}

}  // namespace c64

namespace c64 {

void ConsoleSink::ReportWarnings(const std::vector<LineWarning>& warnings) {
  if (report_ == nullptr || warnings.empty()) return;
  std::vector<ReportSpool::LateLine> lines;
  lines.reserve(warnings.size());
  for (const LineWarning& warning : warnings) {
    std::string text = inputName_;
    ((text += ':') += NumberToText(static_cast<int64_t>(warning.textLine))) += ':';
    ((text += NumberToText(static_cast<int64_t>(warning.column))) += ": ") += kWarningWord;
    (text += warning.text) += '\n';
    lines.push_back({warning.textLine, std::move(text)});
  }
  // This prefix is also how ReportReason starts its lines, so the two formats must change
  // together.
  report_->PutInOrder(inputName_ + ':', std::move(lines));
}

}  // namespace c64
