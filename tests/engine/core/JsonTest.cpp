// Reading outside JSON: documents up to the depth limit read as the library reads them, deeper
// ones are refused (with one warning naming their source) without being built.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace {

using engine::kMaxJsonDepth;
using engine::ParseJson;

// `levels` nested arrays around a 1.
std::string Arrays(int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); }
// `levels` nested objects, each with the member "a", around a 1.
std::string Objects(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{\"a\":";
  return text + "1" + std::string(levels, '}');
}
// Arrays and objects taking turns, `levels` in all.
std::string Mixed(int levels) {
  // Even levels are arrays and odd ones objects. Closers go in at the front so that they mirror
  // the openers: Mixed(3) is [{"k":[true]}].
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += i % 2 ? "{\"k\":" : "[";
    close.insert(0, i % 2 ? "}" : "]");
  }
  return open + "true" + close;
}

// Collects warnings for as long as it lives. The sink holds this object's address, so the object
// must stay where it is, and the destructor removes the sink before the vector is gone.
struct Logged {
  Logged() {
    id = engine::Log::AddSink([this](engine::LogLevel level, const std::string& text) {
      if (level == engine::LogLevel::Warning) warnings.push_back(text);
    });
  }
  ~Logged() { engine::Log::RemoveSink(id); }
  std::vector<std::string> warnings;
  int id;
};

struct DepthCase {
  const char* name;
  std::string text;
  bool read;
};

// GoogleTest calls this to print a parameter, so a failure shows the short case name and not a
// text of up to 90,000 brackets.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class Depth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(Depth, DocumentsUpToTheLimitReadAndDeeperOnesAreRefusedWithAWarning) {
  const DepthCase& c = GetParam();
  Logged log;
  std::string error;
  // The text is parsed once for each JSON type, so a refused document leaves two identical
  // warnings. Only the first call asks for the error text.
  auto plain = ParseJson<nlohmann::json>(c.text, "deep.json", &error);
  auto ordered = ParseJson<nlohmann::ordered_json>(c.text, "deep.json");
  if (c.read) {
    EXPECT_EQ(plain, nlohmann::json::parse(c.text));
    EXPECT_EQ(ordered, nlohmann::ordered_json::parse(c.text));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(log.warnings.empty());
  } else {
    EXPECT_TRUE(plain.is_discarded());
    EXPECT_TRUE(ordered.is_discarded());
    EXPECT_FALSE(plain.is_object() || plain.is_array());
    EXPECT_EQ(error, "nested deeper than 64 levels");
    EXPECT_EQ(log.warnings, std::vector<std::string>(2, "JSON: deep.json is nested deeper than 64 levels; refused"));
  }
}

// The outer array adds a level of its own: 63 levels inside it reach exactly 64. SideBySide(2, 1)
// gives [[1],[1]].
std::string SideBySide(int count, int levels) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + Arrays(levels);
  return text + "]";
}

// Pairs of 64 and 65 levels pin the limit from both sides for arrays, objects and a mix.
// EmptyInnermost65 shows that an empty container counts as a level, since 64 arrays around {} are
// refused. In BracketsInStrings an escaped quote stands before the braces, so a depth count that
// took it for the end of the string would go wrong.
INSTANTIATE_TEST_SUITE_P(
    Limit, Depth,
    ::testing::Values(DepthCase{"Scalar", "42", true}, DepthCase{"EmptyArray", "[]", true},
                      DepthCase{"Arrays64", Arrays(kMaxJsonDepth), true}, DepthCase{"Arrays65", Arrays(65), false},
                      DepthCase{"Objects64", Objects(64), true}, DepthCase{"Objects65", Objects(65), false},
                      DepthCase{"Mixed64", Mixed(64), true}, DepthCase{"Mixed65", Mixed(65), false},
                      DepthCase{"EmptyInnermost65", std::string(64, '[') + "{}" + std::string(64, ']'), false},
                      // Depth is the nesting, not the number of containers: 200 siblings of 63 levels.
                      DepthCase{"Siblings", SideBySide(200, 63), true},
                      // Brackets inside strings are text.
                      DepthCase{"BracketsInStrings", "[\"" + std::string(10000, '[') + "\\\"{{{\"]", true},
                      DepthCase{"Feed90000", "{\"Items\":" + Arrays(90000) + "}", false},
                      // The refusal comes before the end: the unclosed tail is never reached.
                      DepthCase{"Unclosed90000", std::string(90000, '['), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseJson, TextThatIsNotJsonGivesTheLibrarysReasonAndNoWarning) {
  Logged log;
  // Each text fails for its syntax and none is deep, so the caller gets the parser's own message
  // and the log stays silent.
  for (const char* text : {"", "{\"a\":", "[1,2", "{\"a\":1} trailing", "nul", "[1,]"}) {
    SCOPED_TRACE(text);
    std::string error;
    auto j = ParseJson(text, "bad.json", &error);
    EXPECT_TRUE(j.is_discarded());
    EXPECT_TRUE(error.starts_with("[json.exception.parse_error.")) << error;
  }
  EXPECT_TRUE(log.warnings.empty());
}

TEST(ParseJson, KeepsMemberOrderAndSkipsAByteOrderMark) {
  // The first three bytes are the UTF-8 byte order mark. The dump keeps z before a because
  // ordered_json preserves insertion order, where plain json would sort the keys.
  auto j = ParseJson<nlohmann::ordered_json>("\xEF\xBB\xBF{\"z\":1,\"a\":[2,{\"m\":3}]}", "bom.json");
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j.dump(), R"({"z":1,"a":[2,{"m":3}]})");
}

TEST(ParseJson, ARefusalWithoutASourceSaysADocument) {
  Logged log;
  // An empty source name changes the warning's wording, not the refusal.
  EXPECT_TRUE(ParseJson(Arrays(65), "").is_discarded());
  EXPECT_EQ(log.warnings, std::vector<std::string>{"JSON: a document is nested deeper than 64 levels; refused"});
}

}  // namespace
