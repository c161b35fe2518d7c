#include "core/tokenizer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

#include "core/keyword_table.h"
#include "tests/support/reference_tokenizer.h"

namespace c64 {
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
      {"total=5",
       "\xa4tal\xb2"
       "5"},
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
      // Where keywords overlap, the one that starts first takes the letters.
      {"ifw1>=1thend6=1",
       "\x8bw1\xb1\xb2"
       "1\xa7"
       "d6\xb2"
       "1"},
      {"nexti:gosub6000:d1=0:d6=w1:ifw1>=1thend6=1",
       "\x82i:\x8d"
       "6000:d1\xb2"
       "0:d6\xb2w1:\x8bw1\xb1\xb2"
       "1\xa7"
       "d6\xb2"
       "1"},
      {"fori=1ton",
       "\x81i\xb2"
       "1\xa4n"},
      {"ton", "\xa4n"},
      {"cont", "\x9a"},
      {"verify", "\x95"},
      {"cO", "\x9a"},
      {"vE", "\x95"},
      {"nE", "\x82"},  // the abbreviation of next and of new: next comes first
      {"clO", "\xa0"},
      {"printto", "\x99\xa4"},
      {"fnend", "\xa5\x80"},
      {"ifa=btheno=1",
       "\x8b"
       "a\xb2"
       "b\xa7o\xb2"
       "1"},
      {"forem=1",
       "\x81"
       "em\xb2"
       "1"},
      {"forem:print",
       "\x81"
       "em:\x99"},
      {"input #1",
       "\x85#"
       "1"},
      {"kqnf not5",
       "kqnf\xa8"
       "5"},
      {"kqnfnot 5", "kqn\xa5ot5"},
      // DATA items run to the first colon outside double quotes.
      {"data \" gen. 18:6-8\"", "\x83 \" gen. 18:6-8\""},
      {"data \"abraham\",\" gen. 18:6-8\"", "\x83 \"abraham\",\" gen. 18:6-8\""},
      {"data \"a:b:c\",1:print x", "\x83 \"a:b:c\",1:\x99x"},
      {"data \"a:b\":print \"x y\"", "\x83 \"a:b\":\x99\"x y\""},
      {"data \"a:b:print x", "\x83 \"a:b:print x"},
      {"data a\"b:c\"d:e to", "\x83 a\"b:c\"d:e\xa4"},
      {"dA 1,2:print", "\x83 1,2:\x99"},
      // A tab goes as a space does, outside strings, remarks and DATA items.
      {"print\tx", "\x99x"},
      {"go\tto", "\xcb\xa4"},
      {"print \"\t\":rem\t:data\t1", "\x99\"\t\":\x8f\t:data\t1"},
      {"data\t1:x", "\x83\t1:x"},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(Tokenized(body), expected) << body;
  }
}

TEST(TokenizeBody, EveryKeywordAlone) {
  for (const c64::Keyword& entry : c64::kKeywordTable) {
    if (entry.code == 0xCC) continue;
    const std::string code(1, static_cast<char>(entry.code));
    EXPECT_EQ(Tokenized(std::string(entry.keyword)), code) << entry.keyword;
    if (entry.abbreviation == c64::kNoAbbreviation) continue;
    // nE stands for next and for new; next has the lower code.
    EXPECT_EQ(Tokenized(std::string(entry.abbreviation)),
              entry.abbreviation == "nE" ? "\x82" : code)
        << entry.abbreviation;
  }
}

// Bytes left in code that the machine would not read as typed, and where the
// first one stands in the body as typed.
TEST(TokenizeBody, StrayBytesInCode) {
  constexpr size_t kClean = std::string::npos;
  const std::pair<std::string, size_t> cases[] = {
      {"PRINT \"CAPS\"", 0},
      {"print \"CAPS\":rem LOUD", kClean},
      {"data CAPS,\x01:print x", kClean},
      {"data x:Y=1", 7},
      {"pO1,2:gO10:reS:?x", kClean},  // abbreviations take their upper case
      {"x=1\x01", 3},
      {"x=1\x7f", 3},
      {"print \xe2\x80\x9chi\xe2\x80\x9d", 6},  // curly quotes
      {"print \"\xe2\x80\x9chi\xe2\x80\x9d\"", kClean},
      {"x=\x99", 2},         // a keyword code typed as a byte
      {"x=\xff*2", kClean},  // pi
      {"a\tb", kClean},
      {"", kClean},
      {std::string("a\0b", 3), kClean},  // a name's place
  };
  for (const auto& [body, firstStray] : cases) {
    std::string tokenized = body;
    const TokenizedBody result = TokenizeBody(tokenized);
    EXPECT_EQ(result.code, firstStray == kClean ? BodyCode::Clean : BodyCode::StrayByte) << body;
    if (firstStray != kClean) {
      EXPECT_EQ(result.firstStray, firstStray) << body;
    }
  }
}

// A name's place is one unit: no keyword is read into it or across it, and
// it is kept wherever it stands, in code as in strings, remarks and DATA items.
TEST(TokenizeBody, NamePlacesAreUnitsKeptWhereTheyStand) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"pr\0int"s, "pr\0\xb5"s},  // not print, but int after the name
      {"?\0:goto1"s, "\x99\0:\x89\x31"s},
      {"?\"\0\""s, "\x99\"\0\""s},
      {"rem\0"s, "\x8f\0"s},
      {"data\0,\":\0\":\0"s, "\x83\0,\":\0\":\0"s},
  };
  for (const auto& [body, expected] : cases) {
    std::string tokenized = body;
    EXPECT_EQ(TokenizeBody(tokenized).code, BodyCode::Clean);
    EXPECT_EQ(tokenized, expected);
  }
}

// With the spaces kept, as the machine keeps them: every space in code stays,
// a tab there is one space, and no keyword spans a space.
TEST(TokenizeBody, SpacesKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"print a", "\x99 a"},
      {"go to 10", "\xcb \xa4 10"},
      {"x\t=\t1", "x \xb2 1"},
      {"  ? \"a \" : rem  b", "  \x99 \"a \" : \x8f  b"},
      {"data  a b ,c: ?", "\x83  a b ,c: \x99"},
  };
  for (const auto& [body, expected] : cases) {
    std::string tokenized = body;
    EXPECT_EQ(TokenizeBody(tokenized, Spaces::Kept).code, BodyCode::Clean) << body;
    EXPECT_EQ(tokenized, expected) << body;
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

// One reading of the body: a long body of DATA statements takes no longer
// than reading it.
TEST(TokenizeBody, LongBodiesTakeLinearTime) {
#ifdef BASPACK_SANITIZED
  GTEST_SKIP() << "time bounds mean nothing under the sanitizers";
#endif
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

// Against the rule applied literally, on bodies made of the letters and marks
// that keywords, strings and DATA items are made of, so that they overlap
// often, and now and then any byte at all. A clean body read with the spaces
// kept, its spaces in code dropped afterwards, is the body read without them.
TEST(TokenizeBody, AgreesWithTheLiteralRuleOnRandomBodies) {
  std::mt19937 random(1982);
  const std::string_view alphabet = "aeinoprstdgmlcfhuvxyOENTSRAIFHLP#$(?*=<>\": 1\t";
  std::uniform_int_distribution<size_t> length(0, 120);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<int> oneIn(0, 40);
  for (int round = 0; round < 100000; ++round) {
    std::string body(length(random), ' ');
    for (char& c : body) {
      c = oneIn(random) == 0 ? static_cast<char>(anyByte(random)) : alphabet[pick(random)];
    }
    const testing_support::ReferenceTokens reference = testing_support::ReferenceTokenize(body);
    std::string tokenized = body;
    const TokenizedBody result = TokenizeBody(tokenized);
    ASSERT_EQ(tokenized, reference.body) << body;
    ASSERT_EQ(result.code == BodyCode::StrayByte, reference.strayByte) << body;
    if (reference.strayByte) {
      ASSERT_EQ(result.firstStray, reference.firstStray) << body;
    }
    ASSERT_LE(tokenized.size(), body.size());
    std::string kept = body;
    ASSERT_EQ(TokenizeBody(kept, Spaces::Kept).code, result.code) << body;
    if (result.code == BodyCode::Clean) {
      DropSpacesInCode(kept);
      ASSERT_EQ(kept, tokenized) << body;
    }
  }
}

}  // namespace
}  // namespace c64
