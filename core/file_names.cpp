#include "core/file_names.h"

#include <algorithm>
#include <cstddef>

#include "core/utf8.h"

namespace c64 {

namespace {

constexpr size_t kDirectoryLimit = 67;
constexpr size_t kNameLimit = 8;
constexpr size_t kExtensionLimit = 4;
// What ends a folder's part of a name, on DOS and here alike.
constexpr std::string_view kFolderSeparators = "\\:/";

// Where the part after the folders starts.
size_t NameStart(std::string_view path) {
  const size_t separator = path.find_last_of(kFolderSeparators);
  return separator == std::string_view::npos ? 0 : separator + 1;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = Utf8SequenceAt(text).length;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

// The first `count` characters of `text`: whole UTF-8 sequences in a text
// that is valid UTF-8, bytes otherwise.
std::string_view FirstCharacters(std::string_view text, size_t count, bool utf8) {
  if (!utf8) return text.substr(0, count);
  size_t at = 0;
  for (size_t taken = 0; taken < count && at < text.size(); ++taken) {
    at += Utf8SequenceAt(text.substr(at)).length;
  }
  return text.substr(0, at);
}

}  // namespace

std::string_view OutputExtension(OutputKind kind) {
  constexpr std::string_view kExtensions[] = {".bas", ".out", ".txt", ".ref"};
  static_assert(std::size(kExtensions) == static_cast<size_t>(OutputKind::CodeTable) + 1);
  return kExtensions[static_cast<size_t>(kind)];
}

std::string OutputName(std::string_view name, OutputKind kind) {
  std::string output(name);
  output += OutputExtension(kind);
  return output;
}

bool HasExtension(std::string_view name, std::string_view extension) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; };
  return name.size() >= extension.size() &&
         std::equal(extension.begin(), extension.end(),
                    name.end() - static_cast<std::ptrdiff_t>(extension.size()),
                    [&](char a, char b) { return a == lower(b); });
}

std::string NameBeside(std::string_view path, OutputKind kind) {
  const size_t dot = path.rfind('.');
  return OutputName(
      path.substr(0, dot == std::string_view::npos || dot < NameStart(path) ? path.size() : dot),
      kind);
}

FileNameParts SplitFileName(std::string_view path) {
  const size_t restStart = NameStart(path);
  const std::string_view rest = path.substr(restStart);
  const size_t dot = std::min(rest.find('.'), rest.size());
  // Each part by its own bytes: a folder that is not valid UTF-8 never cuts
  // a UTF-8 name in the middle of a character.
  const auto first = [](std::string_view part, size_t count) {
    return std::string(FirstCharacters(part, count, IsValidUtf8(part)));
  };
  FileNameParts parts;
  parts.directory = first(path.substr(0, restStart), kDirectoryLimit);
  parts.name = first(rest.substr(0, dot), kNameLimit);
  parts.extension = first(rest.substr(dot), kExtensionLimit);
  return parts;
}

}  // namespace c64
