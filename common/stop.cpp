/*
 * Turns failures into the stop that ends a run, and holds the break flag. System error codes are
 * mapped to the program's error numbers, with separate rules for opening and writing on top of a
 * common table. RaiseStop throws the number with a call site made from a hashed file name and a
 * line number, which StopMessage prints.
 */
#include "common/stop.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

namespace c64 {

namespace {

// FNV-1a over the file's own name, folded to 16 bits; the folder is left out so
// that the number does not depend on where the source was built.
uint16_t FileNumber(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (const char c : path) {
    // The cast keeps a byte above 0x7F from being sign-extended into the upper bits of the hash.
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

uint16_t CommonErrorNumber(int err) {
  switch (err) {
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

// This type may be written from a signal handler and read by the interrupted code.
volatile sig_atomic_t gBreakRequested = 0;

}  // namespace

void RequestBreak() {
  gBreakRequested = 1;
}
bool BreakRequested() {
  return gBreakRequested != 0;
}
void ClearBreak() {
  gBreakRequested = 0;
}

CallSite CallSiteOf(const SourcePlace& where) {
  return {FileNumber(where.file), static_cast<uint16_t>(where.line)};
}

std::string StopMessage(const Stop& stop) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.\r\n",
                static_cast<unsigned>(stop.errorNumber), static_cast<unsigned>(stop.site.file),
                static_cast<unsigned>(stop.site.line));
  return text;
}

void RaiseStop(uint16_t errorNumber, const SourcePlace& where) {
  throw Stop{errorNumber, CallSiteOf(where)};
}

uint16_t ErrorNumberForOpen(int err, const std::string& path) {
  if (err != ENOENT) return CommonErrorNumber(err);
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return kFileNotFound;
  // ENOENT does not tell a missing file from a missing folder, so the folder is looked up:
  // "a/b.txt" checks "a", and "/b.txt" checks "/".
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return kPathNotFound;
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

}  // namespace c64
