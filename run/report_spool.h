// A report for standard output that may grow past what memory should hold
// (the reasons of -v: a line for each of millions of invalid lines): kept in
// memory while it is small, then in a file of its own, and copied to
// standard output at the run's end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"
#include "ports/file_system.h"

namespace c64 {

class ReportSpool {
 public:
  // Past kHeld bytes the report goes on in a file made beside `besideName`
  // (an output of the run, so that it takes no room where the run writes
  // nothing), named as a temporary while it is made and removed as soon as
  // it is open for reading too: it lives on without a name until the spool
  // closes it, and nothing of it is left when the run ends, however it ends.
  ReportSpool(const FilePorts& files, std::string besideName);
  ~ReportSpool();
  ReportSpool(const ReportSpool&) = delete;
  ReportSpool& operator=(const ReportSpool&) = delete;

  static constexpr size_t kHeld = 64 * 1024;

  // Adds `text` to the report. A failed file operation throws the stop.
  void Append(std::string_view text,
              const std::source_location& where = std::source_location::current());
  bool Empty() const { return held_.empty() && spooled_ == 0 && late_.empty(); }

  // A line known only once the run has ended (a warning of -v), ended by its
  // line end, for a text line of the listing.
  struct LateLine {
    uint64_t textLine = 0;
    std::string text;
  };
  // Puts `lines` (in listing order) in among the report's lines as it is
  // copied: each before the first line of the report for a later text line.
  // Every line of the report starts with `linePrefix` and its text line.
  void PutInOrder(std::string linePrefix, std::vector<LateLine> lines);

  // Writes the whole report to standard output, in pieces of at most kHeld
  // bytes: 0, or the error number of the read or the write that failed.
  uint16_t CopyToStandardOutput();

 private:
  void Spill(const std::source_location& where);
  void OpenFile(const std::source_location& where);
  void ForgetName();
  // Writes `piece` of the report, with the late lines that go before its lines.
  uint16_t Emit(std::string_view piece);
  uint64_t TextLineOf(std::string_view line) const;

  FilePorts ports_;
  std::string besideName_;
  std::string held_;
  uint64_t spooled_ = 0;  // bytes in the file
  FileHandle writing_ = kNoFile;
  FileHandle reading_ = kNoFile;
  std::string name_;  // while the file still has a name
  std::string linePrefix_;
  std::vector<LateLine> late_;
  size_t nextLate_ = 0;
  std::string partial_;  // a line of the report not yet ended in the piece at hand
};

}  // namespace c64
