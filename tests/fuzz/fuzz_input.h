// Hands a fuzz input to code that reads files: the bytes are written to one
// scratch file, reused from input to input.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace fuzzing {

inline const std::string& ScratchFileWith(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    std::string pattern = "/tmp/c64fuzz-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    return pattern;
  }();
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) ::abort();
  for (size_t done = 0; done < size;) {
    const ssize_t wrote = ::write(fd, data + done, size - done);
    if (wrote <= 0) ::abort();
    done += static_cast<size_t>(wrote);
  }
  ::close(fd);
  return path;
}

}  // namespace fuzzing
