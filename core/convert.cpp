/*
 * Runs a whole conversion in one call: the input goes to a Packer or Lister as a single Feed, then
 * Finish, while a Collector appends their output straight into the result's own strings and
 * events.
 */
#include "core/convert.h"

namespace c64 {

namespace {

// Gathers a whole conversion in memory; a progress figure is kept only when
// it differs from the last one kept.
class Collector final : public ConversionSink {
 public:
  Collector(std::string& program, std::string& listing, std::vector<Event>& events)
      : program_(program), listing_(listing), events_(events) {}
  void WriteProgram(std::string_view bytes) override { program_ += bytes; }
  void WriteListing(std::string_view bytes) override { listing_ += bytes; }
  void Report(const Event& event) override {
    // An invalid line does not reset the comparison: 5, an invalid line, 5 keeps the first 5 and
    // the line.
    if (event.kind == Event::Kind::Progress) {
      if (lastPercent_ == event.percent) return;
      lastPercent_ = event.percent;
    }
    events_.push_back(event);
  }

 private:
  std::string& program_;
  std::string& listing_;
  std::vector<Event>& events_;
  // Below the range 0 to 100, so a first figure of 0 is kept.
  int32_t lastPercent_ = -1;
};

}  // namespace

PackResult Pack(std::string_view listing, PackOptions options) {
  PackResult result;
  Collector collector(result.program, result.listing, result.events);
  Packer packer(listing.size(), options);
  packer.Feed(listing, collector);
  packer.Finish(collector);
  return result;
}

ListResult List(std::string_view program, ListOptions options) {
  ListResult result;
  // Collector must have a program string to append to; ListResult has none, so this one is
  // dropped.
  std::string unused;
  Collector collector(unused, result.listing, result.events);
  Lister lister(program.size(), options);
  lister.Feed(program, collector);
  result.end = lister.Finish(collector);
  result.programBytes = lister.BytesConsumed();
  result.editorBreaking = lister.EditorBreaking();
  // Cuts the unfinished tail once Finish has written its last: 500 bytes with 20 unfinished leave
  // 480.
  result.listing.resize(result.listing.size() - static_cast<size_t>(lister.UnfinishedBytes()));
  return result;
}

}  // namespace c64
