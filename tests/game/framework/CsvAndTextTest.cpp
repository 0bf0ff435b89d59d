/*
 * Pins down text handling with tables of inputs and results: reading CSV, measuring and cutting
 * text by Japanese byte width, matching subsequences and making snake case names. The functions
 * are static and keep nothing between calls, so each row stands alone.
 */
#include <gtest/gtest.h>

#include "framework/CsvParser.h"
#include "framework/GenericUtils.h"
#include "framework/StringExtensions.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Blanks around a field are trimmed, the ideographic space included, but a comma inside quotes
// stays. Any of \r\n, \n\r, \r and \n ends a row, and a final break opens no further one: "a\n\n"
// gives "a" and one empty row. A quote that is never closed is kept as plain text.
TEST(CsvParser, ReadsRowsAndFields) {
  struct Case {
    const char* text;
    Rows rows;
  };
  const Case cases[] = {
      {"a,b,c", {{"a", "b", "c"}}},
      {"a, \"b,c\" ,d", {{"a", "b,c", "d"}}},
      {"\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
      {"x\\ny", {{"x\ny"}}},
      {"back\\slash", {{"backslash"}}},
      {"1,2\r\n3,4\n\r5\r6\n", {{"1", "2"}, {"3", "4"}, {"5"}, {"6"}}},
      {"a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"a\n\n", {{"a"}, {""}}},
      {"", {}},
      {"\n", {{""}}},
      {"a,\"b", {{"a,\"b"}}},
      {",", {{"", ""}}},
      {"\t日本 ,\u3000語\u3000", {{"日本", "語"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvParser::ReadAsList(c.text), c.rows) << c.text;
}

// Both ends must be quotes, and they must be two different characters, so a single quote mark
// comes back as it is.
TEST(CsvParser, UnquotesOnlyEnclosedTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"abc\"", "abc"}, {"\"\"", ""}, {"\"", "\""}, {"", ""}, {"\"abc", "\"abc"}, {"a\"b\"", "a\"b\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CsvParser::UnquoteString(in), out) << in;
}

// Widths are counted per UTF-16 unit: one byte up to U+0080, for U+FF61 to U+FF9F and for the
// U+F8F0 and U+F8F3 tested here, two for the others. An emoji has two units of two bytes, so 4.
TEST(StringExtensions, WidthsFollowTheJapaneseCodePage) {
  struct Case {
    const char* text;
    int bytes;
  };
  const Case cases[] = {
      {"abc", 3},  {"ｱｲｳ", 3},  // half-width katakana
      {"漢字", 4}, {"ｱｲｳ漢字", 7},      {"\u0080", 1},
      {"é", 2},    {"\uF8F0\uF8F3", 2}, {"\uFF60\uFFA0", 4},  // just outside the half-width range
      {"😀", 4},                                               // two UTF-16 units
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StringExtensions::GetByteCount(c.text), c.bytes) << c.text;
  EXPECT_FALSE(StringExtensions::IsChar2Byte(u'\u0080'));
  EXPECT_TRUE(StringExtensions::IsChar2Byte(u'\u0081'));
  EXPECT_FALSE(StringExtensions::IsChar2Byte(u'\uFF61'));
  EXPECT_FALSE(StringExtensions::IsChar2Byte(u'\uFF9F'));
}

// In "a😀b" a limit of 3 has room for "a" and half of the pair, 1 + 2 bytes, yet the result is "a",
// because both halves must fit together. A limit of 5 holds 1 + 4.
TEST(StringExtensions, PrefixesNeverSplitACharacter) {
  struct Case {
    const char* text;
    int limit;
    const char* prefix;
  };
  const Case cases[] = {
      {"漢字漢", 3, "漢"}, {"漢字漢", 4, "漢字"}, {"漢字漢", 1, ""},  {"aｱ漢", 3, "aｱ"},
      {"a😀b", 3, "a"},     {"a😀b", 5, "a😀"},      {"abc", 10, "abc"}, {"abc", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StringExtensions::SubstringInByte(c.text, c.limit), c.prefix) << c.text;
  EXPECT_EQ(StringExtensions::SafeSubstringInByte("漢字", 4), "漢字");
  EXPECT_EQ(StringExtensions::SafeSubstringInByte("漢字", 3), "漢");
}

// The byte A9 is the second half of é in UTF-8, so a comparison by bytes would wrongly find it.
TEST(StringExtensions, WhitespaceAndSubsequences) {
  EXPECT_EQ(StringExtensions::RemoveWhitespace(" a\tb\nc\u3000d\u00A0e\u2028 "), "abcde");
  struct Case {
    const char* pattern;
    const char* text;
    bool is;
  };
  const Case cases[] = {
      {"", "abc", true},      {"ac", "abc", true},      {"ca", "abc", false},
      {"abcd", "abc", false}, {"日本", "日の本", true}, {"\xA9", "é", false},  // no match inside a character
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringExtensions::IsSubsequence(c.pattern, c.text), c.is) << c.pattern << " in " << c.text;
}

// An underscore goes only between a small letter and a capital after it. Runs of capitals stay
// together: getHTTPResponse is split once, after "get".
TEST(GenericUtils, SnakeCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"playerHitCount", "player_hit_count"},  {"HTTPServer", "httpserver"},
      {"getHTTPResponse", "get_httpresponse"}, {"aBcD", "a_bc_d"},
      {"already_snake", "already_snake"},      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(GenericUtils::ToSnakeCase(in), out) << in;
}

}  // namespace
