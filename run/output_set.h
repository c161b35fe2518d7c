// The files a run writes and the steps every run takes with them, in one
// place for both programs and for each listing of a disk image: refused when
// one is the input itself or two are one file; asked about when they exist
// (or replaced without asking, -f); created; put in place together once the
// conversion has ended; counted in the run's outcome. And the one loop that
// feeds an input to a conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "files/files.h"
#include "run/questions.h"
#include "run/run_outcome.h"

namespace c64 {

class OutputSet {
 public:
  // The outputs counted in `outcome`, whose questions take `replacing`.
  OutputSet(const FilePorts& files, Console& console, Replacing replacing, RunOutcome& outcome)
      : files_(files), console_(console), replacing_(replacing), outcome_(outcome) {}

  // Adds an output, after those added before it: the order of the questions
  // and of putting in place. Declining a `main` one ends the run with
  // nothing written (NAME.bas, NAME.txt). Returns its place in the set.
  size_t Add(std::string name, bool main = false);

  // Before anything is asked: an output that is the input itself, or two
  // that are one file, would overwrite what the run reads or writes. Says
  // so and returns true for the first such.
  bool Refuse(const InputFile& input);
  // The questions, in order: false when a main output was declined (then
  // nothing is written). Every output counts as asked for in the outcome.
  bool Ask();
  // Whether a question was asked (the figure's row depends on it).
  bool Asked() const { return askedAQuestion_; }

  bool Wanted(size_t at) const { return outputs_[at].wanted; }
  const std::string& Name(size_t at) const { return outputs_[at].name; }
  // The output's file: null for one not wanted (or not created yet).
  OutputFile* File(size_t at) const { return outputs_[at].file.get(); }

  // Creates every wanted output.
  void Create();
  // Puts every wanted output in place, in order, and `late` last with what
  // `lateOutput` makes under the folders' locks (PutInPlace), and counts the
  // set's outputs written (`late` is its owner's to count).
  void PutInPlace(OutputFile* late = nullptr, const LateOutput* lateOutput = nullptr);

 private:
  struct Output {
    std::string name;
    bool main = false;
    bool wanted = true;
    std::unique_ptr<OutputFile> file;
  };

  const FilePorts& files_;
  Console& console_;
  Replacing replacing_;
  RunOutcome& outcome_;
  std::vector<Output> outputs_;
  bool askedAQuestion_ = false;
};

// Feeds the input to a conversion: `head` (the bytes read to tell what the
// input is) first, then every piece read, for as long as `feed` wants more.
// Returns the bytes fed.
uint64_t FeedInput(InputFile& input, std::string_view head,
                   const std::function<bool(std::string_view)>& feed);

}  // namespace c64
