/*
 * Gathers report text in `held_` and moves it to a temporary file whenever it reaches kHeld, so
 * the file holds the older part and `held_` the newer. CopyToStandardOutput keeps that order: file
 * first, then memory, both through Emit, which merges in the late lines. PutInOrder has to come
 * before the copy. The copy is made once, since `reading_` is not rewound.
 */
#include "run/report_spool.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "files/temporaries.h"
#include "stop/stop.h"

namespace c64 {

ReportSpool::ReportSpool(const FilePorts& files, std::string besideName)
    : ports_(files), besideName_(std::move(besideName)) {}

ReportSpool::~ReportSpool() {
  // Closed before the name is removed, for systems that keep the name of an open file.
  for (FileHandle* handle : {&writing_, &reading_}) {
    if (*handle != kNoFile) ports_.system.Close(*handle);
    *handle = kNoFile;
  }
  if (!name_.empty()) ForgetName();
}

void ReportSpool::Append(std::string_view text, const std::source_location& where) {
  held_ += text;
  // With 65,000 bytes held, 600 more make 65,600, past the 65,536 of kHeld: all of them go to the
  // file and `held_` starts empty again.
  if (held_.size() >= kHeld) Spill(where);
}

void ReportSpool::OpenFile(const std::source_location& where) {
  FileSystem& system = ports_.system;
  {
    // As for an output's temporary: the handlers of fatal signals remove
    // what is noted, and no signal comes between the create and the note.
    ports_.process.SetAbruptEndCleanup(&RemoveTemporariesFromSignal);
    const SignalsHeld held(ports_.process);
    if (const uint16_t error =
            system.CreateTemporaryBeside(besideName_, std::nullopt, name_, writing_);
        error != 0) {
      // An empty name tells the destructor that there is no file to remove.
      name_.clear();
      RaiseStop(error, where);
    }
    if (!NoteTemporary(name_)) {
      system.Close(writing_);
      writing_ = kNoFile;
      system.Remove(name_);
      name_.clear();
      RaiseStop(kTooManyOpenFiles, where);
    }
  }
  uint16_t error;
  while ((error = system.OpenForReading(name_, reading_)) == kInterrupted) {
    if (ports_.process.BreakRequested()) throw BreakKey{};
  }
  if (error != 0) RaiseStop(error, where);
  // Open twice, the file needs its name no more. Where the system keeps the
  // name of an open file, it goes when the spool closes the file.
  ForgetName();
}

void ReportSpool::ForgetName() {
  const SignalsHeld held(ports_.process);
  // While the file is open a failed removal keeps the name, so that the destructor tries again.
  // There `writing_` is already closed, and the name is dropped whatever Remove says.
  if (ports_.system.Remove(name_) == 0 || writing_ == kNoFile) {
    ForgetTemporary(name_);
    name_.clear();
  }
}

void ReportSpool::Spill(const std::source_location& where) {
  if (writing_ == kNoFile) OpenFile(where);
  size_t done = 0;
  while (done < held_.size()) {
    size_t wrote = 0;
    const uint16_t error =
        ports_.system.Write(writing_, held_.data() + done, held_.size() - done, wrote);
    if (error == kInterrupted) {
      if (ports_.process.BreakRequested()) throw BreakKey{};
      continue;
    }
    if (error != 0) RaiseStop(error, where);
    if (wrote == 0) RaiseStop(kDiskFull, where);  // nothing more fits
    // A write may take less than it was given: if 40,000 of 65,536 bytes went out, the next pass
    // starts at byte 40,000.
    done += wrote;
  }
  spooled_ += done;
  held_.clear();
}

uint16_t ReportSpool::CopyToStandardOutput() {
  if (reading_ != kNoFile) {
    std::vector<char> piece(kHeld);
    for (uint64_t copied = 0; copied < spooled_;) {
      size_t got = 0;
      const uint16_t error = ports_.system.Read(reading_, piece.data(), piece.size(), got);
      if (error == kInterrupted) continue;
      if (error != 0) return error;
      if (got == 0) return kReadPastEnd;  // the file lost what was written to it
      if (const uint16_t written = Emit({piece.data(), got}); written != 0) return written;
      copied += got;
    }
  }
  if (!held_.empty()) {
    if (const uint16_t written = Emit(held_); written != 0) return written;
  }
  // What is left is a last line without a line end, then the late lines for text lines past the
  // report's last one.
  std::string rest = std::move(partial_);
  for (; nextLate_ < late_.size(); ++nextLate_) rest += late_[nextLate_].text;
  return rest.empty() ? 0 : ports_.process.WriteToStandardOutput(rest);
}

void ReportSpool::PutInOrder(std::string linePrefix, std::vector<LateLine> lines) {
  linePrefix_ = std::move(linePrefix);
  late_ = std::move(lines);
  nextLate_ = 0;
}

uint64_t ReportSpool::TextLineOf(std::string_view line) const {
  if (!line.starts_with(linePrefix_)) return 0;
  uint64_t textLine = 0;
  // A line without the prefix or without digits after it gives 0, which no late line's number is
  // below, so it draws none in before it.
  for (size_t at = linePrefix_.size(); at < line.size() && line[at] >= '0' && line[at] <= '9';
       ++at) {
    textLine = textLine * 10 + static_cast<uint64_t>(line[at] - '0');
  }
  return textLine;
}

uint16_t ReportSpool::Emit(std::string_view piece) {
  if (nextLate_ == late_.size()) return ports_.process.WriteToStandardOutput(piece);
  std::string out;
  out.reserve(piece.size());
  while (!piece.empty()) {
    const size_t end = piece.find('\n');
    if (end == std::string_view::npos) {
      // The line waits for its end in the next piece. Judged now, a number cut between pieces
      // could be misread, 120 as 12.
      partial_ += piece;
      break;
    }
    partial_ += piece.substr(0, end + 1);
    piece.remove_prefix(end + 1);
    const uint64_t textLine = TextLineOf(partial_);
    // With late lines for 20 and 30, the report's line for 30 lets out the one for 20. The one for
    // 30 is not less than 30, so it follows the report's lines for 30.
    for (; nextLate_ < late_.size() && late_[nextLate_].textLine < textLine; ++nextLate_) {
      out += late_[nextLate_].text;
    }
    out += partial_;
    partial_.clear();
    if (nextLate_ == late_.size()) {  // the rest goes as it is
      out += piece;
      break;
    }
  }
  return out.empty() ? 0 : ports_.process.WriteToStandardOutput(out);
}

}  // namespace c64
