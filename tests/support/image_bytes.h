// Bytes for the disk-image tests: files that differ from sector to sector,
// and a file put on an image through the core, which must take it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/d64/disk_image.h"

namespace testing_support {

// Bytes that differ from sector to sector, so that a misplaced one shows.
inline std::string Pattern(size_t size, size_t seed = 0) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 254 + seed) & 0xFF);
  return bytes;
}

// `image` with the file `name` of `bytes` on it.
inline std::string Put(const std::string& image, std::string_view name, const std::string& bytes) {
  const c64::d64::PutResult result = c64::d64::PutFile(image, name, bytes);
  EXPECT_EQ(result.outcome, c64::d64::PutResult::Outcome::Written) << name;
  return result.image;
}

}  // namespace testing_support
