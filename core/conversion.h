// What both conversions hand on: the events they report, in the order they
// happened, and the sink that takes their output bytes and events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_faults.h"
#include "core/numbers.h"

namespace c64 {

// Something a conversion reports, in the order it happened.
struct Event {
  enum class Kind : uint8_t { Progress, InvalidLine };
  Kind kind = Kind::Progress;
  int32_t percent = 0;        // Progress: 0 to 100
  uint64_t errorCount = 0;    // InvalidLine: its number in the message
  uint64_t sourceLine = 0;    // InvalidLine: the text line, counted from 1
  uint64_t sourceOffset = 0;  // InvalidLine: where that line starts in the input
  uint64_t sourceLength = 0;  // InvalidLine: its length without the line end
  FaultPlace fault;           // InvalidLine: why
  // InvalidLine, when asked for: LineFaultReason's words where the fault
  // names something in its line; empty where LineFaultText says it all.
  std::string reason;
  bool operator==(const Event&) const = default;
};

// Where the conversion's output goes.
class ConversionSink {
 public:
  virtual ~ConversionSink() = default;
  virtual void WriteProgram(std::string_view bytes) = 0;  // NAME.bas
  virtual void WriteListing(std::string_view bytes) = 0;  // NAME.out or NAME.txt
  virtual void Report(const Event& event) = 0;
};

// An invalid line's reason, in the core's words.
inline std::string_view ReasonOf(const Event& event) {
  return event.reason.empty() ? LineFaultText(event.fault.fault) : std::string_view(event.reason);
}

// Every line either conversion writes to a listing ends so, as on DOS.
inline constexpr std::string_view kListingLineEnd = "\r\n";

// The figure after `done` of `total` bytes.
inline Event ProgressEvent(uint64_t done, uint64_t total) {
  Event event;
  event.kind = Event::Kind::Progress;
  event.percent = ProgressPercent(done, total);
  return event;
}

}  // namespace c64
