#include <gtest/gtest.h>

#include <chrono>

#include "core/convert.h"
#include "tests/support/samples.h"

namespace c64 {
namespace {

using testing_support::Bytes;

struct Listed {
  std::vector<std::string> lines;
  std::vector<int32_t> figures;  // the progress figures, each as it changed
  ListEnd end = ListEnd::Complete;
};

// Lists a whole program file, fed one byte at a time so that every piece
// boundary is met, and checks that it gives what one piece gives.
Listed ListProgram(const std::string& file) {
  const ListResult whole = List(file);
  Listed listed;
  listed.end = whole.end;
  for (size_t at = 0; at < whole.listing.size();) {
    const size_t end = whole.listing.find("\r\n", at);
    EXPECT_NE(end, std::string::npos);
    if (end == std::string::npos) break;
    listed.lines.push_back(whole.listing.substr(at, end - at));
    at = end + 2;
  }
  for (const Event& event : whole.events) listed.figures.push_back(event.percent);

  struct Gather final : ConversionSink {
    std::string listing;
    void WriteProgram(std::string_view) override { ADD_FAILURE(); }
    void WriteListing(std::string_view bytes) override { listing += bytes; }
    void Report(const Event&) override {}
  } bytewise;
  Lister lister(file.size());
  for (const char c : file) {
    if (!lister.Feed(std::string_view(&c, 1), bytewise)) break;
  }
  EXPECT_EQ(lister.Finish(bytewise), whole.end);
  bytewise.listing.resize(bytewise.listing.size() - lister.UnfinishedBytes());
  EXPECT_EQ(bytewise.listing, whole.listing);
  return listed;
}

TEST(List, ProgramsAndTheirFigures) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
    std::vector<int32_t> figures;
  };
  const Case cases[] = {
      {"smallest program",
       Bytes({0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x99, 0x00, 0x00, 0x00}),
       {"10 print "},
       {80, 100}},
      {"worked example",
       Bytes({0x01, 0x08, 0x0B, 0x08, 0x0A, 0x00, 0x99, 0x22, 0x48, 0x49, 0x22,
              0x00, 0x13, 0x08, 0x14, 0x00, 0x89, 0x31, 0x30, 0x00, 0x00, 0x00}),
       {"10 print \"hi\"", "20 goto 10"},
       {55, 91, 100}},
      {"62.5 per cent rounds up",
       Bytes({0x01, 0x08, 0x09, 0x08, 0x01, 0x00, 0x31, 0x32, 0x33, 0x00, 0x00, 0x00, 0xAA, 0xBB,
              0xCC, 0xDD}),
       {"1 123"},
       {63, 100}},
      {"line numbers 0 and 65535, an empty body",
       Bytes({0x01, 0x08, 0x01, 0x01, 0xFF, 0xFF, 0x41, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00,
              0x00}),
       {"65535 a", "0 "},
       {53, 87, 100}},
      {"links with one zero byte start ordinary lines",
       Bytes({0x01, 0x08, 0x00, 0x10, 0x01, 0x00, 0x41, 0x00, 0x10, 0x00, 0x02, 0x00, 0x42, 0x00,
              0x00, 0x00}),
       {"1 a", "2 b"},
       {50, 88, 100}},
      {"bytes after the end marker are ignored",
       Bytes({0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x99, 0x00, 0x00, 0x00, 0x07, 0x08, 0x14, 0x00,
              0x99, 0x00}),
       {"10 print "},
       {50, 100}},
  };
  for (const Case& c : cases) {
    const Listed listed = ListProgram(c.file);
    EXPECT_EQ(listed.lines, c.lines) << c.name;
    EXPECT_EQ(listed.figures, c.figures) << c.name;
    EXPECT_EQ(listed.end, ListEnd::Complete) << c.name;
  }
}

TEST(List, AThousandByteProgramEndsAt100) {
  // Load address, one line of 991 body bytes, end marker: 998 of 1000 bytes.
  const std::string file = Bytes({0x01, 0x08, 0xE5, 0x0B, 0x0A, 0x00}) + std::string(991, 'A') +
                           Bytes({0x00, 0x00, 0x00});
  ASSERT_EQ(file.size(), 1000u);
  const Listed listed = ListProgram(file);
  EXPECT_EQ(listed.figures, std::vector<int32_t>{100});
}

TEST(List, ACutOffProgramIsCutAfterTheLinesBeforeIt) {
  const std::string whole = Bytes({0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x99, 0x00, 0x0D, 0x08, 0x14,
                                   0x00, 0x89, 0x00, 0x00, 0x00});
  for (size_t cut = 8; cut < whole.size(); ++cut) {
    const Listed listed = ListProgram(whole.substr(0, cut));
    EXPECT_EQ(listed.end, ListEnd::Cut) << cut;
    EXPECT_EQ(listed.lines.size(), cut < 14 ? 1u : 2u) << cut;
  }
}

// A line of over 1 MiB goes out in pieces; cut before its end, it is no
// line of the program and leaves nothing in the listing.
TEST(List, ACutInALineOfOverAMebibyteKeepsOnlyTheLinesBeforeIt) {
  const std::string header =
      Bytes({0x01, 0x08, 0x07, 0x08, 0x0A, 0x00, 0x99, 0x00, 0x10, 0x08, 0x14, 0x00});
  const Listed listed = ListProgram(header + std::string(1100000, 'A'));
  EXPECT_EQ(listed.end, ListEnd::Cut);
  EXPECT_EQ(listed.lines, std::vector<std::string>{"10 print "});
}

TEST(List, OnlyProgramsStoredFor0801AreListed) {
  struct Case {
    std::string file;
    ListEnd end;
  };
  const Case cases[] = {
      {"", ListEnd::Cut},
      {Bytes({0x01}), ListEnd::Cut},
      {Bytes({0x02}), ListEnd::NotAProgram},
      {Bytes({0x01, 0x09, 0x00, 0x00}), ListEnd::NotAProgram},
      {Bytes({0x00, 0x08, 0x00, 0x00}), ListEnd::NotAProgram},
      {Bytes({0x01, 0x08}), ListEnd::Cut},
      {Bytes({0x01, 0x08, 0x00, 0x00}), ListEnd::Complete},
  };
  for (const Case& c : cases) {
    const ListResult result = List(c.file);
    EXPECT_EQ(result.end, c.end) << testing::PrintToString(c.file);
    EXPECT_EQ(result.listing, "") << testing::PrintToString(c.file);
  }
}

TEST(AppendBodyText, QuotesKeywordsAndLetters) {
  struct Case {
    std::string body;
    std::string text;
  };
  const Case cases[] = {
      // Inside quotes nothing is expanded; the letters are mapped.
      {Bytes({0x22, 0x41, 0xC1, 0x99, 0x22, 0x99}), "\"aA\x99\"print "},
      // Remarks and DATA items as the program holds them: a shifted letter
      // there is a letter, though its byte is a keyword's code (peek, atn, go);
      // after the colon that ends the DATA items codes are spelled out again.
      {Bytes({0x8F, 0x20, 0xC2, 0xD3, 0x22, 0x99}), "rem BS\"\x99"},
      {Bytes({0x83, 0xC1, 0x22, 0x3A, 0xCB, 0x22, 0xCB, 0x3A, 0xCB}), "dataA\":K\"K:go"},
      {Bytes({0xFF, 0xCC, 0xCB, 0xC1}), "\xffLgoatn"},
      // An odd number of quotes leaves expansion off to the end of the line.
      {Bytes({0x22, 0x99, 0x22, 0x22, 0x99}), "\"\x99\"\"\x99"},
      {Bytes({0xA4, 0xA7, 0xB0}), " to  then  or "},
      {Bytes({0x61, 0x7A, 0x40, 0x5B}), "az@["},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string line;
    BodyState state;
    AppendBodyText(c.body, line, state, {});
    EXPECT_EQ(line, c.text) << testing::PrintToString(c.body);
  }
}

// rem and data are listed with no space after them, in every mode: an empty
// remark or DATA item is the keyword alone (with -c too, not a name), and the
// bytes after the keyword are written as they stand.
TEST(List, RemAndDataAsStored) {
  const struct {
    std::string body;
    std::string listed;
  } cases[] = {
      {Bytes({0x8F}), "1 rem\r\n"},
      {Bytes({0x83}), "1 data\r\n"},
      {Bytes({0x8F, 0x20, 0x48, 0x49}), "1 rem hi\r\n"},
      {Bytes({0x8F, 0x48, 0x49}), "1 remhi\r\n"},
      {Bytes({0x83, 0x20, 0x20, 0x31, 0x3A, 0x8F}), "1 data  1:rem\r\n"},
  };
  for (const auto& c : cases) {
    std::string program(kLoadAddressBytes);
    WriterState state;
    ASSERT_EQ(EncodeProgramLine("1 " + c.body, state, program), LineFault::None);
    program += kEndMarker;
    for (const bool withNames : {false, true}) {
      for (const bool keepSpaces : {false, true}) {
        const ListResult listed = List(program, {.withNames = withNames, .keepSpaces = keepSpaces});
        EXPECT_EQ(listed.listing, c.listed) << withNames << keepSpaces;
        const PackResult packed =
            Pack(listed.listing, {.withNames = withNames, .keepSpaces = keepSpaces});
        EXPECT_EQ(packed.program.substr(6, c.body.size()), c.body) << c.listed;
      }
    }
  }
}

TEST(List, LongLinesAreListedWholeAndTheNextLineFollows) {
  std::string file = Bytes({0x01, 0x08, 0x01, 0x01, 0x0A, 0x00});
  file += std::string(250, static_cast<char>(0xA7));  // " then " each
  file += Bytes({0x00, 0x01, 0x01, 0x14, 0x00, 0x41, 0x00, 0x00, 0x00});
  const Listed listed = ListProgram(file);
  ASSERT_EQ(listed.lines.size(), 2u);
  EXPECT_EQ(listed.lines[0].size(), 3u + 250 * 6);
  EXPECT_EQ(listed.lines[1], "20 a");
}

// With names, a body of bytes that all need their names is written by name
// byte by byte, and a body longer than BASPACK packs is written as it stands
// without being read back: neither takes long, however long the line.
TEST(List, WithNamesAnyBodyIsWrittenInTime) {
  for (const size_t length : {size_t{250}, size_t{600000}}) {
    std::string file = Bytes({0x01, 0x08, 0x01, 0x01, 0x0A, 0x00});
    for (size_t i = 0; i < length; ++i) file += static_cast<char>(0x01 + i % 0x7F);
    file += Bytes({0x00, 0x00, 0x00});
    const auto start = std::chrono::steady_clock::now();
    const ListResult listed = List(file, {.withNames = true});
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(listed.end, ListEnd::Complete);
#ifndef BASPACK_SANITIZED
    EXPECT_LT(took.count(), 0.5) << length;
#endif
  }
}

}  // namespace
}  // namespace c64
