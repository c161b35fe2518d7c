/*
 * Keeps a run's outputs in one vector and moves them through their stages by marks on the entries:
 * Ask clears `wanted` on a declined one, Create makes `file` for those still wanted, and
 * PutInPlace hands on and counts those that have a file. The stages must run in that order, and
 * stop when Refuse gives true or Ask gives false. FeedInput stands apart: it drives a conversion
 * and shares no state with the set.
 */
#include "run/output_set.h"

namespace c64 {

size_t OutputSet::Add(std::string name, bool main) {
  outputs_.push_back({std::move(name), main, true, nullptr});
  return outputs_.size() - 1;
}

bool OutputSet::Refuse(const InputFile& input) {
  for (const Output& output : outputs_) {
    if (RefuseOutputOverInput(input, output.name, console_)) return true;
  }
  for (size_t first = 0; first < outputs_.size(); ++first) {
    for (size_t second = first + 1; second < outputs_.size(); ++second) {
      if (RefuseOutputsThatAreOneFile(outputs_[first].name, outputs_[second].name, console_,
                                      files_.system)) {
        return true;
      }
    }
  }
  return false;
}

bool OutputSet::Ask() {
  // Asked for, whatever the answers: a no is an output not written.
  outcome_.Asked(static_cast<uint32_t>(outputs_.size()));
  for (Output& output : outputs_) {
    askedAQuestion_ = askedAQuestion_ ||
                      (replacing_ == Replacing::Ask && OutputExists(output.name, files_.system));
    output.wanted = MayReplace(output.name, console_, files_.system, replacing_);
    // The outputs after this one keep `wanted` as true, so Create must not follow a false.
    if (!output.wanted && output.main) return false;
  }
  return true;
}

void OutputSet::Create() {
  for (Output& output : outputs_) {
    if (!output.wanted) continue;
    output.file = std::make_unique<OutputFile>(files_);
    output.file->Create(output.name);
  }
}

void OutputSet::PutInPlace(OutputFile* late, const LateOutput* lateOutput) {
  std::vector<OutputFile*> files;
  uint32_t written = 0;
  for (const Output& output : outputs_) {
    if (output.file == nullptr) continue;
    files.push_back(output.file.get());
    ++written;
  }
  if (late != nullptr) files.push_back(late);
  c64::PutInPlace(files, lateOutput);
  outcome_.Wrote(written);
}

uint64_t FeedInput(InputFile& input, std::string_view head,
                   const std::function<bool(std::string_view)>& feed) {
  uint64_t fed = head.size();
  bool wantsMore = feed(head);
  // The last answer is tested before the next read, so nothing is read that the conversion does
  // not want.
  for (std::string_view piece; wantsMore && !(piece = input.ReadSome()).empty();) {
    fed += piece.size();
    wantsMore = feed(piece);
  }
  return fed;
}

}  // namespace c64
