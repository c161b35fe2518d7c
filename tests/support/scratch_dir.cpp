/*
 * Gives a test a temporary folder that lasts as long as its object, with helpers to write and read
 * files in it and to describe its whole tree as a map of short strings. Snapshot builds those
 * strings with the same FileEntry, LinkEntry and FolderEntry that a test can call for its expected
 * map, so both sides share one format. Large contents are reduced to a size and a hash.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// SHA-256 of `bytes`, in hexadecimal: large files are compared by it, so
// that a failed comparison stays readable.
std::string Sha256(std::string_view bytes) {
  static constexpr uint32_t kRound[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
      0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
      0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
      0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
      0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
      0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
      0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
      0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
      0xc67178f2};
  uint32_t state[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::string message(bytes);
  const uint64_t bits = uint64_t{bytes.size()} * 8;
  // Padding fills the last block to 56 bytes and leaves eight for the bit count: 3 bytes become 3
  // + 1 + 52 + 8 = 64, while 56 bytes no longer fit in one block and grow to 128.
  message += static_cast<char>(0x80);
  while (message.size() % 64 != 56) message += '\0';
  for (int shift = 56; shift >= 0; shift -= 8) message += static_cast<char>(bits >> shift);
  const auto rotate = [](uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (size_t block = 0; block < message.size(); block += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = 0;
      for (int j = 0; j < 4; ++j) {
        // Words are read high byte first. Without the cast a signed char such as 0x80 would be
        // sign-extended and set the word's upper bits.
        w[i] = (w[i] << 8) | static_cast<uint8_t>(message[block + static_cast<size_t>(4 * i + j)]);
      }
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t v[8];
    std::copy(std::begin(state), std::end(state), v);
    for (int i = 0; i < 64; ++i) {
      const uint32_t s1 = rotate(v[4], 6) ^ rotate(v[4], 11) ^ rotate(v[4], 25);
      const uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const uint32_t t1 = v[7] + s1 + choice + kRound[i] + w[i];
      const uint32_t s0 = rotate(v[0], 2) ^ rotate(v[0], 13) ^ rotate(v[0], 22);
      const uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      const uint32_t t2 = s0 + majority;
      // Moves the first seven words up one place, from the back because the ranges overlap. Both
      // sums are taken beforehand, since they need the old values.
      std::copy_backward(v, v + 7, v + 8);
      v[4] += t1;
      v[0] = t1 + t2;
    }
    for (int i = 0; i < 8; ++i) state[i] += v[i];
  }
  char hex[65];
  // Each call's ninth byte is a terminator that the next call overwrites; the last one lands in
  // hex[64].
  for (int i = 0; i < 8; ++i) std::snprintf(hex + 8 * i, 9, "%08x", state[i]);
  return hex;
}

}  // namespace

ScratchDir::ScratchDir() {
  // mkdtemp replaces the X's in place, so the pattern must be a writable string and is kept only
  // after the call.
  std::string pattern = (std::filesystem::temp_directory_path() / "c64test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A test may have taken away the folder's write permission, which would stop its entries from
  // being removed. The error_code overloads keep a failure from throwing out of the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(std::string_view name, std::string_view bytes) const {
  WriteFile(File(name), bytes);
}

std::string ScratchDir::Read(std::string_view name) const {
  return ReadFile(File(name));
}

bool ScratchDir::Exists(std::string_view name) const {
  struct stat info {};
  // lstat looks at the link itself, so a symbolic link whose target is gone still exists here.
  return ::lstat(File(name).c_str(), &info) == 0;
}

std::map<std::string, std::string> ScratchDir::Snapshot() const {
  namespace fs = std::filesystem;
  static const std::string kPaneFiles[] = {".pane.sh", ".mode-before", ".mode-after",
                                           ".status",  ".status-new",  ".leftover"};
  std::map<std::string, std::string> entries;
  // The iterator does not follow links to folders by default: such a link is listed but not
  // entered.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_)) {
    const std::string name = entry.path().lexically_relative(path_).string();
    // The whole relative path is compared, so a file named sub/.status still appears.
    if (std::find(std::begin(kPaneFiles), std::end(kPaneFiles), name) != std::end(kPaneFiles)) {
      continue;
    }
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      entries[name] = LinkEntry(fs::read_symlink(entry.path()).string());
    } else if (S_ISDIR(info.st_mode)) {
      entries[name] = FolderEntry();
    } else if (S_ISREG(info.st_mode)) {
      // The mask drops the file type but keeps the set-id and sticky bits beside the permissions.
      entries[name] = FileEntry(ReadFile(entry.path().string()), info.st_mode & 07777);
    } else {
      entries[name] = S_ISFIFO(info.st_mode) ? "fifo" : "other";
    }
  }
  return entries;
}

std::string FileEntry(std::string_view bytes, mode_t permissions) {
  constexpr size_t kShownWhole = 256;
  char mode[16];
  std::snprintf(mode, sizeof mode, "file %04o: ", static_cast<unsigned>(permissions));
  // Up to 256 bytes are shown as they are, as in "file 0644: hi"; from 257 on, the size and hash
  // stand in for them.
  if (bytes.size() <= kShownWhole) return mode + std::string(bytes);
  return mode + std::to_string(bytes.size()) + " bytes, SHA-256 " + Sha256(bytes);
}

std::string LinkEntry(std::string_view target) {
  return "link to " + std::string(target);
}

std::string FolderEntry() {
  return "folder";
}

mode_t NewFileMode() {
  // umask can be read only by setting it, so the second call puts the old mask back. A mask of 022
  // gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file; Exists tells
  // the two apart.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // Truncating replaces the bytes only: a file already there keeps its permissions.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
