// BASPACK's option -d: the packed program also put on a 1541 disk image as
// the PRG file NAME, the image made when missing. The image is an output
// like NAME.bas, complete or untouched.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "core/convert.h"
#include "files/files.h"
#include "run/output_set.h"
#include "run/questions.h"

namespace baspack {

class ImageOutput final : public c64::ConversionSink {
 public:
  // Inactive when `imageName` is empty: then it only hands the conversion on.
  // The file on the image is named after the input's name part.
  ImageOutput(std::string_view imageName, const std::string& inputName, c64::Console& console,
              const c64::FilePorts& files);

  // Before anything is asked or written: the input gives a name for the
  // file, the image is no other input or output and reads if it exists (else
  // says why and returns false).
  bool Refuse(const c64::InputFile& input, const std::string& listingName,
              const std::string& programName);
  // With the other questions: whether a file of the name on the image may be
  // replaced (a no leaves the image alone; -f replaces it without asking).
  void Ask(c64::Replacing replacing);
  // Whether the image is asked for, and whether it was written.
  bool Asked() const { return asked_; }
  bool Written() const { return written_; }

  // The sink to convert into: `inner`, with the program's bytes kept for the
  // image on the way.
  c64::ConversionSink& Around(c64::ConversionSink& inner);
  void WriteProgram(std::string_view bytes) override;
  void WriteListing(std::string_view bytes) override { inner_->WriteListing(bytes); }
  void Report(const c64::Event& event) override { inner_->Report(event); }

  // After the conversion: puts the outputs in place, the image with them when
  // the program fits on it (otherwise says so and leaves it as it was). The
  // image is read again under the folders' locks, so that a file another run
  // put on it since Refuse stays.
  void PutInPlaceWith(c64::OutputSet& outputs);

 private:
  bool AskToReplace();
  void WriteImage(c64::OutputFile& image);

  std::string imageName_;
  std::string inputName_;
  std::string nameOnDisk_;
  c64::ConversionSink* inner_ = nullptr;
  c64::Console& console_;
  const c64::FilePorts& files_;
  bool asked_ = false;
  bool wanted_ = false;
  bool existsOnImage_ = false;
  bool replaceAgreed_ = false;  // the file of the name on the image may go
  bool written_ = false;
  c64::Replacing replacing_ = c64::Replacing::Ask;
  std::string image_;  // as read, or a new formatted one
  std::string program_;
};

}  // namespace baspack
