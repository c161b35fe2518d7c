#include "platform/posix/error_numbers.h"

#include <sys/stat.h>

#include <cerrno>

#include "ports/error_numbers.h"

namespace c64::posix {

namespace {

uint16_t CommonErrorNumber(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return kAccessDenied;
    default:
      return kGeneralFailure;
  }
}

}  // namespace

uint16_t ErrorNumberForOpen(SystemCalls& calls, int err, const std::string& path) {
  // A create that finds no room for a new file (no inode left) is a full disk.
  if (err == ENOSPC || err == EDQUOT) return kDiskFull;
  if (err != ENOENT) return CommonErrorNumber(err);
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    // The current folder itself was removed: the path, not the file, is missing.
    struct stat here {};
    return calls.Stat(".", &here) == 0 && here.st_nlink == 0 ? kPathNotFound : kFileNotFound;
  }
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  if (calls.Stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return kPathNotFound;
  return kFileNotFound;
}

uint16_t ErrorNumberForWrite(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    default:
      return CommonErrorNumber(err);
  }
}

}  // namespace c64::posix
