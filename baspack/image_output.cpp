#include "baspack/image_output.h"

#include <algorithm>

#include "console/cursor_model.h"
#include "console/names_shown.h"
#include "core/d64/disk_image.h"
#include "core/numbers.h"
#include "run/disk_image_files.h"
#include "run/messages.h"
#include "run/questions.h"

namespace baspack {

namespace d64 = c64::d64;

namespace {

// Whether a name in the current directory (`./` before it, any case, as a
// case-blind file system sees it) is `outputName`.
bool NamesOneFile(std::string_view name, std::string_view outputName) {
  while (name.starts_with("./") || name.starts_with(".\\")) name.remove_prefix(2);
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; };
  return name.size() == outputName.size() &&
         std::equal(name.begin(), name.end(), outputName.begin(),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

}  // namespace

ImageOutput::ImageOutput(std::string_view imageName, const std::string& baseName,
                         c64::Console& console, const c64::FilePorts& files)
    : imageName_(imageName),
      nameOnDisk_(d64::NameOnDisk(baseName)),
      console_(console),
      files_(files),
      asked_(!imageName.empty()),
      wanted_(asked_) {}

bool ImageOutput::Refuse(const c64::InputFile& input, const std::string& listingName,
                         const std::string& programName) {
  if (!wanted_) return true;
  if (c64::RefuseOutputOverInput(input, imageName_, console_)) return false;
  for (const std::string* other : {&listingName, &programName}) {
    if (c64::RefuseOutputsThatAreOneFile(imageName_, *other, console_, files_.system)) return false;
    // Outputs not made yet are one file when their names are one.
    if (NamesOneFile(imageName_, *other)) {
      c64::WriteFileError(
          console_, imageName_,
          "` is the same file as `" + c64::NameAsShown(*other, console_.ShowsUtf8()) + "`!");
      return false;
    }
  }
  c64::InputFile existing(files_);
  const uint16_t opened = existing.TrialOpen(imageName_);
  if (opened == c64::kFileNotFound) {
    image_ = d64::FormatImage(nameOnDisk_, "00");
    return true;
  }
  if (opened != 0) c64::RaiseStop(opened, std::source_location::current());
  image_ = c64::ReadImageFile(existing);
  existing.Close();
  const d64::Directory directory = d64::ReadDirectory(image_);
  if (directory.fault.kind != d64::ImageFault::Kind::None) {
    c64::WriteBrokenImage(console_, imageName_, directory.fault);
    return false;
  }
  existsOnImage_ = d64::FindEntry(directory, nameOnDisk_).has_value();
  return true;
}

void ImageOutput::Ask(c64::Replacing replacing) {
  if (!wanted_ || !existsOnImage_ || replacing == c64::Replacing::WithoutAsking) return;
  console_.DiscardTypedAhead();  // a key typed for something else never replaces a file
  console_.Write("File `" + nameOnDisk_ + "` exists on `" +
                 c64::NameAsShown(imageName_, console_.ShowsUtf8()) +
                 "`. Shall it be overwritten (y/n)?");
  console_.WriteLineEnd();
  wanted_ = console_.ReadKey() == 'y';
}

c64::ConversionSink& ImageOutput::Around(c64::ConversionSink& inner) {
  inner_ = &inner;
  return wanted_ ? *this : inner;
}

void ImageOutput::WriteProgram(std::string_view bytes) {
  inner_->WriteProgram(bytes);
  if (wanted_) program_ += bytes;
}

void ImageOutput::PutInPlaceWith(c64::OutputFile& listing, c64::OutputFile& program) {
  c64::OutputFile image(files_);
  if (wanted_) {
    const d64::PutResult put = d64::PutFile(image_, nameOnDisk_, program_);
    if (put.outcome == d64::PutResult::Outcome::Written) {
      image.Create(imageName_);
      image.Write(put.image);
      written_ = true;
    } else if (put.outcome == d64::PutResult::Outcome::Broken) {
      c64::WriteBrokenImage(console_, imageName_, put.fault);
    } else {
      // The letters of NAME are as the directory shows them, upper case.
      const std::string name = c64::NameAsShown(imageName_, console_.ShowsUtf8());
      console_.WriteChar(c64::kBell);
      if (put.outcome == d64::PutResult::Outcome::DiskFull) {
        console_.Write("ERROR: `" + name + "` has " + c64::NumberToText(put.blocksFree) +
                       " blocks free; " + nameOnDisk_ + " needs " +
                       c64::NumberToText(put.blocksNeeded) + "!");
      } else {
        console_.Write("ERROR: `" + name + "` has no room left in its directory for " +
                       nameOnDisk_ + "!");
      }
      console_.WriteLineEnd();
    }
  }
  c64::PutInPlace({&listing, &program, &image});
}

}  // namespace baspack
