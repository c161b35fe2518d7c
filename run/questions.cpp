/*
 * Decides, before a run creates its outputs, whether their names may be used. The answers run
 * opposite ways: the two Refuse functions write their message and give true to forbid, while
 * MayReplace gives true to permit.
 */
#include "run/questions.h"

#include "console/names_shown.h"
#include "run/messages.h"

namespace c64 {

bool RefuseOutputOverInput(const InputFile& input, const std::string& outputName,
                           Console& console) {
  if (!input.IsSameFile(outputName)) return false;
  WriteFileError(console, outputName, "` is the input file itself!");
  return true;
}

bool RefuseOutputsThatAreOneFile(const std::string& first, const std::string& second,
                                 Console& console, FileSystem& files) {
  if (!AreOneFile(first, second, files)) return false;
  // WriteFileError shows the first name itself; the second is part of the message's tail, so it
  // has to go through NameAsShown here.
  WriteFileError(console, first,
                 "` is the same file as `" + NameAsShown(second, console.ShowsUtf8()) + "`!");
  return true;
}

bool MayReplace(const std::string& outputName, Console& console, FileSystem& files,
                Replacing replacing) {
  if (replacing == Replacing::WithoutAsking || !OutputExists(outputName, files)) return true;
  console.DiscardTypedAhead();  // a key typed for something else never replaces a file
  console.Write("File `");
  console.Write(NameAsShown(outputName, console.ShowsUtf8()));
  console.Write("` exists. Shall it be overwritten (y/n)?");
  console.WriteLineEnd();
  return console.ReadKey() == 'y';
}

}  // namespace c64
