// What a run did, as its exit status says it to a script: 0 when it did all
// it was asked, 1 when it wrote some of its outputs or wrote them with a
// fault in them (a line left out, a code that differs), 2 when it wrote
// nothing (a wrong command line, a missing input, a refusal before anything
// was made, every output declined). The stop and the break key have their
// own statuses.
#pragma once

#include <cstdint>

namespace c64 {

inline constexpr int kDidAll = 0;
inline constexpr int kDidPart = 1;
inline constexpr int kDidNothing = 2;

class RunOutcome {
 public:
  // The run came to its outputs: `outputs` of them were asked for (an image
  // of only other files asks for none, and is no failure).
  void Asked(uint32_t outputs) {
    reachedOutputs_ = true;
    asked_ += outputs;
  }
  void Wrote(uint32_t outputs = 1) { written_ += outputs; }
  // Something written is not what was asked: a line left out, a code that
  // differs, a file of an image that could not be listed.
  void Faulted() { faulted_ = true; }

  int ExitStatus() const {
    if (!reachedOutputs_ || (asked_ > 0 && written_ == 0)) return kDidNothing;
    return faulted_ || written_ < asked_ ? kDidPart : kDidAll;
  }

 private:
  bool reachedOutputs_ = false;
  uint32_t asked_ = 0;
  uint32_t written_ = 0;
  bool faulted_ = false;
};

}  // namespace c64
