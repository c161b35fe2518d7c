#include "baspack/tokenizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "common/keyword_table.h"
#include "tests/support/reference_search.h"

namespace baspack {
namespace {

std::string Tokenized(std::string body) {
  TokenizeBody(body);
  return body;
}

// Results before the letter mapping: codes in hexadecimal escapes.
TEST(TokenizeBody, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"   ", ""},
      {"for i = 1 to 10 : next i",
       "\x81i\xb2"
       "1\xa4"
       "10:\x82i"},
      {"print \" to \";x", "\x99\" to \";x"},
      {"print \"a:goto 10", "\x99\"a:goto 10"},
      {"a=1:rem goto 10 \"x\"",
       "a\xb2"
       "1:\x8f goto 10 \"x\""},
      {"data 1, 2:print x", "\x83 1, 2:\x99x"},
      {"data \"a:b\":print x", "\x83 \"a:b\":print x"},
      {"data \"a:b\":print \"x y\"", "\x83 \"a:b\":print \"xy\""},
      {"data 1:rem x", "\x83 1:\x8f x"},
      {"rem x:data 1", "\x8f x:data 1"},
      {"print \"rem\":x=1",
       "\x99\"rem\":x\xb2"
       "1"},
      {"print \"a\":rem x", "\x99\"a\":\x8f x"},
      {"premium=1", "p\x8fium=1"},
      {"metadata=2:x=1",
       "meta\x83=2:x\xb2"
       "1"},
      {"forem=1",
       "\x81"
       "em=1"},
      {"total=5",
       "\xa4tal\xb2"
       "5"},
      {"ton", "t\x91"},
      {"cont", "c\x91t"},
      {"verify", "ver\x8by"},
      {"cO", "\x9a"},
      {"vE", "\x95"},
      {"nE", "\x82"},
      {"clO", "c\x93"},
      {"go to 10",
       "\xcb\xa4"
       "10"},
      {"goto10",
       "\x89"
       "10"},
      {"go sub 100", "\xcbsub100"},
      {"gosub100",
       "\x8d"
       "100"},
      {"input#1,a$",
       "\x84"
       "1,a$"},
      {"print#4",
       "\x98"
       "4"},
      {"?x", "\x99x"},
      {"pO1,2",
       "\x97"
       "1,2"},
      {"PO", "PO"},
      {"po", "po"},
      {"a<=b*2",
       "a\xb3\xb2"
       "b\xac"
       "2"},
      {"rem   hi", "\x8f   hi"},
      {"data  1,2", "\x83  1,2"},
      {"print \"a\" \"b\" c", "\x99\"a\"\"b\"c"},
      {"x$=\"\":y=1",
       "x$\xb2\"\":y\xb2"
       "1"},
      {"restore", "\x8c"},
      {"print a and b or c",
       "\x99"
       "a\xaf"
       "b\xb0"
       "c"},
      {"if a then 10",
       "\x8b"
       "a\xa7"
       "10"},
      {"for i=1 to 9 step 2",
       "\x81i\xb2"
       "1\xa4"
       "9\xa9"
       "2"},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(Tokenized(body), expected) << body;
  }
}

TEST(TokenizeBody, EveryKeywordAlone) {
  for (const c64::Keyword& entry : c64::kKeywordTable) {
    if (entry.code == 0xCC) continue;
    std::string expected(1, static_cast<char>(entry.code));
    // Keywords holding a keyword of a lower code are not recognised whole.
    if (entry.keyword == "cont") expected = "c\x91t";
    if (entry.keyword == "verify") expected = "ver\x8by";
    // "rem" and "data" keep what follows, and here nothing follows.
    EXPECT_EQ(Tokenized(std::string(entry.keyword)), expected) << entry.keyword;
    if (entry.abbreviation == c64::kNoAbbreviation) continue;
    std::string abbreviated(1, static_cast<char>(entry.code));
    if (entry.abbreviation == "nE") abbreviated = "\x82";  // the lower code wins
    if (entry.abbreviation == "clO") abbreviated = "c\x93";
    EXPECT_EQ(Tokenized(std::string(entry.abbreviation)), abbreviated) << entry.abbreviation;
  }
}

TEST(TokenizeBody, ManyStringsAndDataStatementsInOneBody) {
  std::string strings;
  for (int i = 0; i < 127; ++i) strings += "\"a\"";
  EXPECT_EQ(Tokenized(strings), strings);

  std::string huge;
  std::string expected;
  for (int i = 0; i < 50000; ++i) {
    huge += "data 1:print \"x\":";
    expected += "\x83 1:\x99\"x\":";
  }
  EXPECT_EQ(Tokenized(huge), expected);
}

using testing_support::LiteralKeywordPass;

TEST(ReplaceKeywords, AgreesWithTheLiteralPassOnRandomPieces) {
  std::mt19937 random(64);
  // Letters and marks the keywords are made of, so that they overlap often.
  const std::string_view alphabet = "aeinoprstdgmlcfuvxOENTSRAIF#$(?*=<> 1";
  std::uniform_int_distribution<size_t> length(0, 80);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 50000; ++round) {
    std::string piece(length(random), ' ');
    for (char& c : piece) c = alphabet[pick(random)];
    std::string fast = piece;
    ReplaceKeywords(fast);
    ASSERT_EQ(fast, LiteralKeywordPass(piece)) << piece;
  }
}

// Each kind of search goes once over a body, however many pieces it has: a
// long body of DATA statements without a quote takes no longer than reading it.
TEST(TokenizeBody, LongBodiesTakeLinearTime) {
  std::string body;
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    body += "data 1:";
    expected += "\x83 1:";
  }
  body += "rem";
  expected += "\x8f";
  const auto started = std::chrono::steady_clock::now();
  TokenizeBody(body);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(body, expected);
}

TEST(TokenizeBody, NeverGrowsOnRandomBodies) {
  std::mt19937 random(1982);
  const std::string_view alphabet = "aeinoprstdmgOEN\":$ 1(#?*";
  std::uniform_int_distribution<size_t> length(0, 300);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string body(length(random), ' ');
    for (char& c : body) c = alphabet[pick(random)];
    const size_t before = body.size();
    TokenizeBody(body);
    ASSERT_LE(body.size(), before);
  }
}

}  // namespace
}  // namespace baspack
