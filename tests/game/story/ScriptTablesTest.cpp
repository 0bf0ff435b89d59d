// Checks the compiled text tables against the rules the text engine relies on.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/testing/Harness.h"
#include "story/ScriptData.h"

namespace {

// Compares the story and system text tables, row by row and column by column, with expectations
// written out here. The expected lists are matched by position, so a row added to a table has to
// be added at the same place in kStoryRows or SystemKeys. Tokenize splits a text into commands and
// characters, and the table tests judge those elements: which commands occur, where they lead and
// how much text they show. The later tests cover the lookup by key and language, which needs a
// PublicValeSc reachable through StartUp::PV, and the repair of broken UTF-8.
struct StoryRow {
  const char* key;
  std::vector<int> anims;
  int wait;  // 0: none
  const char* ending;
};

// Keys in row order, the animation cues each row starts, its pause and how it ends.
const std::vector<StoryRow> kStoryRows = {
    {"st1_1", {10}, 0, "@SC[st1_2]"},
    {"st1_2", {11}, 0, "@SC[st1_3]"},
    {"st1_3", {12, 13}, 0, "@SC[st1_4]"},
    {"st1_4", {14, 15, 16}, 0, "@ED"},
    {"st2_1", {20, 21}, 30, "@SC[st2_2]"},
    {"st2_2", {22, 23}, 0, "@SC[st2_3]"},
    {"st2_3", {25}, 0, "@SC[st2_4]"},
    {"st2_4", {24, 26, 22}, 0, "@ED"},
    {"st3_1", {30}, 30, "@SC[st3_2]"},
    {"st3_2", {31}, 0, "@SC[st3_3]"},
    {"st3_3", {30}, 0, "@SC[st3_4]"},
    {"st3_4", {32, 33}, 0, "@ED"},
    {"st4_1", {40}, 0, "@SC[st4_2]"},
    {"st4_2", {41}, 0, "@SC[st4_3]"},
    {"st4_3", {42, 43, 44}, 0, "@SC[st4_4]"},
    {"st4_4", {45, 46, 47}, 60, "@ED"},
    {"st5_1", {50}, 0, "@SC[st5_2]"},
    {"st5_2", {51}, 0, "@SC[st5_3]"},
    {"st5_3", {52}, 0, "@SC[st5_4]"},
    {"st5_4", {51}, 0, "@SC[st5_5]"},
    {"st5_5", {53, 54}, 240, "@ED"},
    {"ending", {60}, 0, "@ED"},
    {"con1", {}, 0, "@ED"},
    {"con2", {}, 0, "@ED"},
    {"con3", {}, 0, "@ED"},
    {"con4", {}, 0, "@ED"},
    {"con5", {}, 0, "@ED"},
    {"demoplay", {}, 0, "@ED"},
    {"teabreak", {}, 0, "@ED"},
};
// Expected argument of the opening SP command, indexed by text column: column 0 must start with
// @SP[5], column 2 with @SP[10].
const int kSpeed[6] = {5, 2, 10, 10, 5, 2};

// Builds the 104 keys in table order, which is not sorted: sys01 to sys08 come first, then the
// roll and name blocks, and only then sys09 onwards. Tests use the position in this list as the
// row index, so the order of the loops matters.
std::vector<std::string> SystemKeys() {
  std::vector<std::string> k = {"title", "subtitle", "start"};
  for (int i = 0; i < 10; ++i) k.push_back("num" + std::to_string(i));
  for (const char* s : {"score", "win", "lose", "rush", "r_end", "battle", "pturn", "eturn", "player1h", "player1n"})
    k.push_back(s);
  for (int i = 1; i <= 5; ++i)
    k.push_back("enemy" + std::to_string(i) + "h"), k.push_back("enemy" + std::to_string(i) + "n");
  // Pads to two digits: 7 gives "07" and 12 gives "12".
  auto two = [](int i) { return (i < 10 ? "0" : "") + std::to_string(i); };
  for (int i = 1; i <= 8; ++i) k.push_back("sys" + two(i));
  for (int i = 0; i <= 12; ++i) k.push_back("roll" + two(i));
  for (int i = 1; i <= 11; ++i) k.push_back("name" + two(i));
  for (int i = 9; i <= 20; ++i) k.push_back("sys" + two(i));
  k.push_back("hashtag");
  k.push_back("policy");
  for (int i = 21; i <= 37; ++i) k.push_back("sys" + two(i));
  // Starts at 39 because the table has no sys38.
  for (int i = 39; i <= 46; ++i) k.push_back("sys" + two(i));
  return k;
}

// One markup element of a text: a command with its argument, or one UTF-8 character.
struct Element {
  std::string command;  // "" for a character
  std::string argument;
  std::string text;
};

// Splits "@SP[5]a@/@ED" into SP with argument 5, the character a, / and ED. On a fault it sets
// error and returns the elements found so far. It does not clear error on success, so callers must
// pass an empty string.
std::vector<Element> Tokenize(const std::string& s, std::string& error) {
  static const std::set<std::string> withArg = {"SP", "AN", "AS", "WT", "SC"};
  static const std::set<std::string> bare = {"/", "TB", "TN", "ED", "BT"};
  std::vector<Element> out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '@') {
      // An @ at the very end is no problem for substr, which returns an empty string when the
      // start equals the size; the text then ends up as an unknown command.
      std::string two = s.substr(i + 1, 2), one = s.substr(i + 1, 1);
      if (one == "/") {
        out.push_back({"/", "", ""});
        i += 2;
      } else if (bare.contains(two)) {
        out.push_back({two, "", ""});
        i += 3;
      } else if (withArg.contains(two) && i + 3 < s.size() && s[i + 3] == '[') {
        size_t close = s.find(']', i + 4);
        if (close == std::string::npos) return error = "unclosed argument", out;
        // For "@SC[st1_2]" at i = 0 the bracket closes at 9, so the argument has 9 - 0 - 4 = 5
        // characters and reading goes on at 10.
        out.push_back({two, s.substr(i + 4, close - i - 4), ""});
        i = close + 1;
      } else {
        return error = "unknown command @" + two, out;
      }
      continue;
    }
    unsigned char c = s[i];
    // The first byte gives the length: 0xC3, which starts é, means 2 bytes and 0xE3, which starts
    // a kana, means 3. Bytes from 0x81 to 0xBF only continue a character, so they give 0 and end
    // the run with an error.
    size_t len = c < 0x81 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (len == 0) return error = "byte that starts no character", out;
    out.push_back({"", "", s.substr(i, len)});
    i += len;
  }
  return out;
}

TEST(StoryTable, RowsKeysIndexesSpeedsCuesAndEndings) {
  ScriptDataCV::Init();
  ASSERT_EQ(kStoryRows.size(), 29u);
  std::set<std::string> keys;
  for (auto& r : kStoryRows) keys.insert(r.key);
  for (size_t i = 0; i < kStoryRows.size(); ++i) {
    const ScriptData& row = ScriptDataCV::ScData[i];
    const StoryRow& want = kStoryRows[i];
    SCOPED_TRACE(want.key);
    EXPECT_EQ(row.ScriptID_Name, want.key);
    // ScriptCommand repeats the row's own index as text, so "ending", row 21, holds "21".
    // Inserting a row shifts this value for the rows after it.
    EXPECT_EQ(row.ScriptCommand, std::to_string(i));
    EXPECT_TRUE(row.ScriptBody[6].empty() && row.ScriptBody[7].empty());
    for (int col = 0; col < 6; ++col) {
      SCOPED_TRACE("column " + std::to_string(col));
      const std::string& text = row.ScriptBody[col];
      std::string error;
      auto elements = Tokenize(text, error);
      ASSERT_TRUE(error.empty()) << error << " in " << text;
      ASSERT_FALSE(elements.empty());
      // This row is not held to the per-column speed; its text must instead be the same in all six
      // columns.
      if (std::string(want.key) == "st5_5") {
        EXPECT_EQ(text, ScriptDataCV::ScData[i].ScriptBody[0]) << "identical in every column";
      } else {
        EXPECT_EQ(elements.front().command, "SP");
        EXPECT_EQ(elements.front().argument, std::to_string(kSpeed[col]));
      }
      std::vector<int> anims;
      std::vector<int> waits;
      // Sizes are in bytes, so a kana adds 3. A line break adds one byte to shown and restarts
      // line: "ab@/c" gives shown 4 and longestLine 2.
      size_t shown = 0, line = 0, longestLine = 0, indents = 0;
      for (auto& e : elements) {
        if (e.command == "AN") anims.push_back(std::stoi(e.argument));
        if (e.command == "WT") waits.push_back(std::stoi(e.argument));
        if (e.command == "SC") {
          // A jump must name an existing row, otherwise the story would have nowhere to go on.
          EXPECT_TRUE(keys.contains(e.argument)) << e.argument;
          EXPECT_LE(e.argument.size(), 128u);
        }
        if (e.command == "TB" || e.command == "TN") ++indents;
        if (e.command == "/") shown += 1, line = 0;
        if (e.command.empty()) shown += e.text.size(), line += e.text.size();
        longestLine = std::max(longestLine, line);
      }
      std::vector<int> wantAnims = want.anims;
      // Column 4 of st2_2 starts cue 22 alone, where the other columns start 22 and 23.
      if (std::string(want.key) == "st2_2" && col == 4) wantAnims = {22};
      EXPECT_EQ(anims, wantAnims);
      bool frenchWithoutWait = std::string(want.key) == "st4_4" && col == 5;
      // At most one pause per text, and none in column 5 of st4_4 although its row lists 60.
      EXPECT_EQ(waits, want.wait && !frenchWithoutWait ? std::vector<int>{want.wait} : std::vector<int>{});
      const Element& last = elements.back();
      // Puts the last element back into markup, so SC with st1_2 becomes "@SC[st1_2]" and ED
      // becomes "@ED". This also proves that nothing follows the ending.
      EXPECT_EQ("@" + last.command + (last.argument.empty() ? "" : "[" + last.argument + "]"), want.ending);
      // Shown bytes plus indent tags (at most 30 bytes each) and a wrap break per 8 characters.
      EXPECT_LE(shown + indents * 30 + shown / 8, 1024u);
      EXPECT_LE(longestLine, 256u);
    }
  }
  // The row after the last story has no name; the loop above does not reach it.
  EXPECT_TRUE(ScriptDataCV::ScData[29].ScriptID_Name.empty());
}

TEST(SystemTable, RowsInOrderWithSpanishOnlyWhereExpected) {
  ScriptDataSystemCV::Init();
  auto keys = SystemKeys();
  ASSERT_EQ(keys.size(), 104u);
  const std::set<std::string> spanish = {"sys35", "sys39", "sys40", "sys41", "sys42",
                                         "sys43", "sys44", "sys45", "sys46"};
  for (size_t i = 0; i < keys.size(); ++i) {
    const ScriptData& row = ScriptDataSystemCV::ScData[i];
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(row.ScriptID_Name, keys[i]);
    EXPECT_TRUE(row.ScriptCommand.empty());
    for (int col = 0; col < 6; ++col) {
      EXPECT_FALSE(row.ScriptBody[col].empty()) << "column " << col;
      std::string error;
      // Jumps, indents and end marks are not allowed in system texts. If a text is faulty, the
      // elements before the fault are still checked here and the fault itself is reported after
      // the loop.
      for (auto& e : Tokenize(row.ScriptBody[col], error))
        EXPECT_TRUE(e.command.empty() || e.command == "/" || e.command == "SP" || e.command == "AN" ||
                    e.command == "AS" || e.command == "WT")
            << e.command;
      EXPECT_TRUE(error.empty()) << error;
      EXPECT_LE(row.ScriptBody[col].size(), 1024u);
    }
    // Compares both ways: a listed key without text in column 6 fails, and so does text in column
    // 6 for a key that is not listed.
    EXPECT_EQ(!row.ScriptBody[6].empty(), spanish.contains(keys[i]));
    EXPECT_TRUE(row.ScriptBody[7].empty());
  }
  EXPECT_TRUE(ScriptDataSystemCV::ScData[104].ScriptID_Name.empty());
}

// Get takes only a key and finds the language through StartUp::PV, so an object with a
// PublicValeSc has to stand there before a lookup. TearDown clears the static pointer because the
// harness goes away with the fixture and later tests would otherwise see a stale object.
struct GetFixture : ::testing::Test {
  engine::testing::Harness h;
  PublicValeSc* pv = nullptr;
  void SetUp() override {
    engine::GameObject* go = engine::GameObject::Create("PublicValue");
    pv = go->AddComponent<PublicValeSc>();
    StartUp::PV = go;
    ScriptDataSystemCV::Init();
  }
  void TearDown() override { StartUp::PV = nullptr; }
};

TEST_F(GetFixture, LooksUpTheCurrentLanguageColumn) {
  auto keys = SystemKeys();
  size_t row = std::find(keys.begin(), keys.end(), "sys21") - keys.begin();
  pv->AppLanguage = 3;
  EXPECT_EQ(ScriptDataSystemCV::Get("sys21"), ScriptDataSystemCV::ScData[row].ScriptBody[3]);
  // Column 1 is also the fallback, so the two texts must differ for the check above to prove that
  // column 3 was read.
  EXPECT_NE(ScriptDataSystemCV::Get("sys21"), ScriptDataSystemCV::ScData[row].ScriptBody[1]);
  pv->AppLanguage = 1;
  EXPECT_EQ(ScriptDataSystemCV::Get("sys21"), "Japanese");
}

TEST_F(GetFixture, MissingKeysEmptyRowsAndOutOfRangeLanguages) {
  pv->AppLanguage = 0;
  EXPECT_EQ(ScriptDataSystemCV::Get("no-such-key"), "");
  EXPECT_EQ(ScriptDataSystemCV::Get(""), "") << "the empty last row holds no text";
  // Columns 6 and 7 exist in the row, yet as languages they count as out of range like 9 and -1,
  // and the lookup falls back to column 1. Row 2 is "start".
  for (int language : {6, 7, 9, -1}) {
    pv->AppLanguage = language;
    EXPECT_EQ(ScriptDataSystemCV::Get("start"), ScriptDataSystemCV::ScData[2].ScriptBody[1]) << language;
  }
}

TEST(Utf8RoundTrip, KeepsValidTextAndReplacesBrokenSequences) {
  EXPECT_EQ(Utf8RoundTrip("ミラ«é»"), "ミラ«é»");
  // The literal is split because b is a hex digit, and "\xffb" would be read as one escape. The
  // lone 0xFF becomes U+FFFD, written EF BF BD, and its neighbours stay.
  EXPECT_EQ(Utf8RoundTrip("a\xff"
                          "b"),
            "a\xEF\xBF\xBD"
            "b");
  // One replacement per broken byte, not per broken character: the two bytes left of a three-byte
  // character give two.
  EXPECT_EQ(Utf8RoundTrip("\xE3\x81"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "a cut-off character";
  EXPECT_EQ(Utf8RoundTrip("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "an overlong form";
}

}  // namespace
