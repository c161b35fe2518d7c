#include "baspack/image_output.h"

#include <algorithm>

#include "console/characters.h"
#include "console/names_shown.h"
#include "core/d64/disk_image.h"
#include "core/file_names.h"
#include "core/numbers.h"
#include "run/disk_image_files.h"
#include "run/messages.h"
#include "run/questions.h"

namespace baspack {

namespace d64 = c64::d64;

namespace {

// Whether `name` is `outputName`, an output in the current folder not made
// yet: the same folder, found through the file system (`./`, `sub/..`, the
// folder's whole name), and the same last part in any case, as a case-blind
// file system sees it.
bool NamesOneFile(c64::FileSystem& files, const std::string& name, const std::string& outputName) {
  c64::NamePlace place;
  c64::NamePlace outputPlace;
  if (files.PlaceOf(name, place) != 0 || files.PlaceOf(outputName, outputPlace) != 0) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; };
  return place.folderIdentity == outputPlace.folderIdentity &&
         std::equal(place.leaf.begin(), place.leaf.end(), outputPlace.leaf.begin(),
                    outputPlace.leaf.end(), [&](char a, char b) { return lower(a) == lower(b); });
}

// The image `name` as it is on the disk now, or a new formatted one named
// `nameOnDisk` when there is none (of the kind its extension names, else a
// .d64); another failure to open it is the stop.
std::string ReadImage(const std::string& name, const std::string& nameOnDisk,
                      const c64::FilePorts& files) {
  c64::InputFile existing(files);
  const uint16_t opened = existing.TrialOpen(name);
  if (opened == c64::kFileNotFound) {
    return d64::FormatImage(nameOnDisk, "00", d64::FormatOfName(name));
  }
  if (opened != 0) c64::RaiseStop(opened, std::source_location::current());
  return c64::ReadImageFile(existing);
}

}  // namespace

ImageOutput::ImageOutput(std::string_view imageName, const std::string& inputName,
                         c64::Console& console, const c64::FilePorts& files)
    : imageName_(imageName),
      inputName_(inputName),
      nameOnDisk_(d64::NameOnDisk(c64::SplitFileName(inputName).name)),
      console_(console),
      files_(files),
      asked_(!imageName.empty()),
      wanted_(asked_) {}

bool ImageOutput::Refuse(const c64::InputFile& input, const std::string& listingName,
                         const std::string& programName) {
  if (!wanted_) return true;
  if (nameOnDisk_.empty()) {
    // A file without a name cannot be loaded, nor a disk named after it.
    c64::WriteFileError(console_, inputName_,
                        "` gives no name for the program on `" +
                            c64::NameAsShown(imageName_, console_.ShowsUtf8()) + "`!");
    return false;
  }
  if (c64::RefuseOutputOverInput(input, imageName_, console_)) return false;
  for (const std::string* other : {&listingName, &programName}) {
    if (c64::RefuseOutputsThatAreOneFile(imageName_, *other, console_, files_.system)) return false;
    // Outputs not made yet are one file when their names are one.
    if (NamesOneFile(files_.system, imageName_, *other)) {
      c64::WriteFileError(
          console_, imageName_,
          "` is the same file as `" + c64::NameAsShown(*other, console_.ShowsUtf8()) + "`!");
      return false;
    }
  }
  image_ = ReadImage(imageName_, nameOnDisk_, files_);
  const d64::Directory directory = d64::ReadDirectory(image_);
  if (directory.fault.kind != d64::ImageFault::Kind::None) {
    c64::WriteBrokenImage(console_, imageName_, directory.fault);
    return false;
  }
  existsOnImage_ = d64::FindEntry(directory, nameOnDisk_).has_value();
  return true;
}

void ImageOutput::Ask(c64::Replacing replacing) {
  replacing_ = replacing;
  if (wanted_ && existsOnImage_) wanted_ = replaceAgreed_ = AskToReplace();
}

bool ImageOutput::AskToReplace() {
  if (replacing_ == c64::Replacing::WithoutAsking) return true;
  console_.DiscardTypedAhead();  // a key typed for something else never replaces a file
  console_.Write("File `" + nameOnDisk_ + "` exists on `" +
                 c64::NameAsShown(imageName_, console_.ShowsUtf8()) +
                 "`. Shall it be overwritten (y/n)?");
  console_.WriteLineEnd();
  return console_.ReadKey() == 'y';
}

// `inner_` must be set before the first write, since the overrides pass everything on to it
// without a test.
c64::ConversionSink& ImageOutput::Around(c64::ConversionSink& inner) {
  inner_ = &inner;
  return wanted_ ? *this : inner;
}

void ImageOutput::WriteProgram(std::string_view bytes) {
  inner_->WriteProgram(bytes);
  // PutFile needs the program as a whole, so the pieces are collected here.
  if (wanted_) program_ += bytes;
}

void ImageOutput::PutInPlaceWith(c64::OutputSet& outputs) {
  c64::OutputFile image(files_);
  if (!wanted_) {
    outputs.PutInPlace();
    return;
  }
  const c64::LateOutput late{files_, imageName_, [&] { WriteImage(image); }};
  outputs.PutInPlace(&image, &late);
}

void ImageOutput::WriteImage(c64::OutputFile& image) {
  // Another run may have put a file on the image since it was read: what is
  // on it now is what the program goes onto. (A device or a FIFO is read once.)
  c64::FileStatus status;
  const uint16_t known = files_.system.StatusOfName(imageName_, status);
  if (known == c64::kFileNotFound || (known == 0 && status.kind == c64::FileKind::Regular)) {
    image_ = ReadImage(imageName_, nameOnDisk_, files_);
    const d64::Directory directory = d64::ReadDirectory(image_);
    // A file of the name that came meanwhile is asked about now.
    if (directory.fault.kind == d64::ImageFault::Kind::None && !replaceAgreed_ &&
        d64::FindEntry(directory, nameOnDisk_) && !AskToReplace()) {
      return;
    }
  }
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
      console_.Write("ERROR: `" + name + "` has no room left in its directory for " + nameOnDisk_ +
                     "!");
    }
    console_.WriteLineEnd();
  }
}

}  // namespace baspack
