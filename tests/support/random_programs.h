// Random programs as a listing without names can carry them, for the round
// trips through BasList and BASPACK without options: code without spaces, of
// keywords, digits, signs and letters that start no keyword; strings, DATA
// items and remarks of printable ASCII and shifted letters, spaces anywhere
// but at a line's end (which the screen editor drops). And what must come
// back of such a program: every remark and every DATA item, byte for byte.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/keyword_table.h"
#include "core/program_format.h"
#include "core/program_writer.h"

namespace testing_support {

// `lineCount` lines, or from 1 to 12 when it is 0.
inline std::string RandomPlainProgram(std::mt19937& random, int lineCount = 0) {
  std::uniform_int_distribution<int> lines(1, 12);
  std::uniform_int_distribution<int> count(0, 6);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> keyword(c64::kFirstKeywordCode, c64::kLastKeywordCode);
  // The text bytes: printable ASCII as the letter mapping has it, the
  // shifted letters, spaces.
  std::uniform_int_distribution<int> textByte(0, 0x3F + 26);
  const auto text = [&](bool quoteAllowed, bool colonAllowed) {
    for (;;) {
      const int pick = textByte(random);
      const char c = static_cast<char>(pick <= 0x3F ? 0x20 + pick : 0xC1 + pick - 0x40);
      if ((c == '"' && !quoteAllowed) || (c == ':' && !colonAllowed)) continue;
      return c;
    }
  };
  static const std::string kCodeBytes = "0123456789+-*/^=<>(),;$%xyzqkjh";
  std::uniform_int_distribution<size_t> codeByte(0, kCodeBytes.size() - 1);
  const auto endsInSpace = [](const std::string& body) { return body.back() == ' '; };
  std::string program(c64::kLoadAddressBytes);
  c64::WriterState state;
  for (int line = 0, total = lineCount > 0 ? lineCount : lines(random); line < total; ++line) {
    std::string body;
    while (body.empty()) {
      for (int piece = count(random); piece > 0; --piece) {
        switch (kind(random)) {
          case 0:
          case 1:
          case 2: {  // rem and data only where their text is made below
            int code = keyword(random);
            while (code == c64::kRemarkCode || code == c64::kDataCode) code = keyword(random);
            body += static_cast<char>(code);
            break;
          }
          case 3: {  // a string, closed
            body += '"';
            for (int n = count(random); n > 0; --n) body += text(false, true);
            body += '"';
            break;
          }
          case 4: {  // DATA items, to a colon
            body += static_cast<char>(c64::kDataCode);
            for (int n = count(random); n > 0; --n) body += text(false, false);
            body += ':';
            break;
          }
          default:
            body += kCodeBytes[codeByte(random)];
        }
      }
      if (kind(random) < 4) {  // a remark at the end
        body += static_cast<char>(c64::kRemarkCode);
        for (int n = count(random); n > 0; --n) body += text(true, true);
      } else if (kind(random) < 2) {  // DATA items at the end
        body += static_cast<char>(c64::kDataCode);
        for (int n = count(random); n > 0; --n) body += text(false, false);
      }
      while (!body.empty() && endsInSpace(body)) body.pop_back();
    }
    c64::EncodeProgramLine(std::to_string(line * 10) + " " + body, state, program);
  }
  return program + std::string(c64::kEndMarker);
}

// Every remark and DATA item of a program: the line's number, and the bytes
// from the code of rem to the line's end or from the code of data to the
// colon that ends its items.
inline std::vector<std::pair<int, std::string>> RemarksAndData(const std::string& program) {
  std::vector<std::pair<int, std::string>> found;
  for (size_t at = 2; at + 4 <= program.size();) {
    const size_t end = program.find('\0', at + 4);
    if (end == std::string::npos ||
        (static_cast<uint8_t>(program[at]) | static_cast<uint8_t>(program[at + 1])) == 0) {
      break;
    }
    const int number = static_cast<uint8_t>(program[at + 2]) | static_cast<uint8_t>(program[at + 3])
                                                                   << 8;
    const std::string body = program.substr(at + 4, end - at - 4);
    bool quoted = false;
    for (size_t i = 0; i < body.size(); ++i) {
      const auto byte = static_cast<uint8_t>(body[i]);
      if (byte == c64::kQuoteByte) quoted = !quoted;
      if (quoted) continue;
      if (byte == c64::kRemarkCode) {
        found.emplace_back(number, body.substr(i));
        break;
      }
      if (byte == c64::kDataCode) {
        size_t items = i + 1;
        for (bool inQuote = false; items < body.size(); ++items) {
          if (body[items] == '"') inQuote = !inQuote;
          if (body[items] == ':' && !inQuote) break;
        }
        found.emplace_back(number, body.substr(i, items - i));
        i = items;
      }
    }
    at = end + 1;
  }
  return found;
}

}  // namespace testing_support
