// The written texts: every story page typed through the real story scenes in every language, and
// the rules the writers follow (speaker names, line-start and line-end punctuation, glyphs).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "battle/BattleMain.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "screens/TitleSc.h"
#include "story/DemoScript.h"
#include "story/ScriptData.h"

namespace {

using engine::GameObject;
using engine::SceneManager;

// The order is that of the text columns: the index serves as AppLanguage, as the column of
// ScriptBody and as the place in the arrays of six below, so a change of order has to be made in
// all of them.
const char* const kLanguages[6] = {"Japanese",           "English", "traditional Chinese",
                                   "simplified Chinese", "Korean",  "French"};

// The lead byte gives the length and its low bits; each following byte adds six more. For 「, bytes
// E3 80 8C, that is 3, then C0, then 300C. The text is taken to be well-formed UTF-8; the bound on
// k keeps a character cut off at the end from reading past the string.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The reverse of Decode, used to print single characters in failure messages. U+00A0 falls in the
// two-byte range: C0 | 2 gives C2 and 80 | 20 gives A0.
std::string Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A cell's shown lines: the markup removed, split where "@/" breaks them.
std::vector<std::string> ShownLines(const std::string& cell) {
  // Starting with one line means a cell with n breaks gives n + 1 lines, and an empty cell gives
  // one empty line.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < cell.size();) {
    if (cell[i] != '@') {
      lines.back() += cell[i++];
      continue;
    }
    // The break is tested first because it is two characters long, while the other commands have
    // two letters after the "@" and may carry an argument in brackets.
    if (cell.compare(i, 2, "@/") == 0) {
      lines.emplace_back();
      i += 2;
    } else if (i + 3 < cell.size() && cell[i + 3] == '[') {
      // Skips the command with its argument. The bracket has to be closed, as finding it is what
      // moves i forward.
      i = cell.find(']', i) + 1;
    } else {
      // A command without an argument, such as "@TB", takes up three characters.
      i += 3;
    }
  }
  return lines;
}

// Counts matches that don't overlap, moving on by the length of the match: "@/@/" gives 2. The
// text looked for must not be empty, or the search would stay where it is.
size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
  return n;
}

// The opening and closing quotation marks each language's speakers use.
struct Quotes {
  std::string open, close;
};
// The English, Korean and French opening marks include the space after the speaker's name, so
// cutting the mark off leaves the bare name. French also has its no-break spaces inside the marks,
// so a page written with plain ones does not match.
const Quotes kQuotes[6] = {{"「", "」"}, {" “", "”"}, {"「", "」"}, {"“", "”"}, {" “", "”"}, {" «\u00A0", "\u00A0»"}};

// The cast as the system table names them, plus the heroine's grandmother.
std::set<std::string> Cast(int column) {
  static const char* const kGran[6] = {"ばあちゃん", "Gran", "奶奶", "奶奶", "할머니", "Mamie"};
  // The table is filled by Init, so it has to run before the rows are read.
  ScriptDataSystemCV::Init();
  std::set<std::string> names = {kGran[column]};
  // Names come from the rows "player1n" and "enemy...n". As the result is a set, two characters
  // sharing a name in one language would make it smaller, which the caller's count of seven
  // detects.
  for (const auto& row : ScriptDataSystemCV::ScData)
    if (row.ScriptID_Name == "player1n" || (row.ScriptID_Name.starts_with("enemy") && row.ScriptID_Name.ends_with("n")))
      names.insert(row.ScriptBody[static_cast<size_t>(column)]);
  return names;
}

TEST(StoryText, SpeakersAreTheCastFollowedByTheLanguagesQuotationMarks) {
  ScriptDataCV::Init();
  for (int col = 0; col < 6; ++col) {
    SCOPED_TRACE(kLanguages[col]);
    const std::set<std::string> cast = Cast(col);
    ASSERT_EQ(cast.size(), 7u) << "seven different names";
    std::set<std::string> speakers;
    for (const auto& row : ScriptDataCV::ScData) {
      const std::string& cell = row.ScriptBody[static_cast<size_t>(col)];
      // Rows without an id hold no page to check, and st5_5 is exempt from the speaker rules; it
      // is still typed in the test of the story box further down.
      if (row.ScriptID_Name.empty() || row.ScriptID_Name == "st5_5") continue;
      SCOPED_TRACE(row.ScriptID_Name);
      EXPECT_GE(Count(cell, "@TB"), 1u) << "every page has a speaker";
      EXPECT_EQ(Count(cell, "@TB"), Count(cell, "@TN")) << "each speech closes its indent";
      // With the two counts above, this makes every closing command follow directly on the
      // language's closing mark.
      EXPECT_EQ(Count(cell, kQuotes[col].close + "@TN"), Count(cell, "@TN")) << "each speech ends with its quote";
      // Where the previous speech's text begins. It keeps the name of a second speech on the same
      // line from being read back into the first one.
      size_t start = 0;
      for (size_t tb = cell.find("@TB"); tb != std::string::npos; tb = cell.find("@TB", tb + 3)) {
        size_t lineStart = cell.rfind("@/", tb);
        // The name is looked for from the last line break before the speech, or from the start of
        // the cell when there is none.
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 2;
        std::string prefix = cell.substr(std::max(lineStart, start), tb - std::max(lineStart, start));
        while (prefix.starts_with("@")) prefix.erase(0, prefix.find(']') + 1);  // leading cues
        // Must hold before the next line, where a prefix shorter than the mark would make the
        // length wrap around. For the English prefix "Gran “" the mark takes the last two
        // characters and leaves "Gran".
        ASSERT_TRUE(prefix.ends_with(kQuotes[col].open)) << prefix;
        std::string name = prefix.substr(0, prefix.size() - kQuotes[col].open.size());
        EXPECT_TRUE(cast.contains(name)) << "unknown speaker " << name;
        speakers.insert(name);
        start = tb + 3;
      }
    }
    // Equality works both ways: a member of the cast who says nothing fails the test, not just an
    // unknown speaker.
    EXPECT_EQ(speakers, cast) << "everyone speaks, under one name per language";
  }
}

// The cast's names in a column, each with a name that is the same in every column.
std::map<std::string, std::string> CastKeys(int column) {
  static const char* const kGran[6] = {"ばあちゃん", "Gran", "奶奶", "奶奶", "할머니", "Mamie"};
  ScriptDataSystemCV::Init();
  // The shared keys let pages be compared across languages: "Gran" in the English column and
  // "Mamie" in the French one both become "gran".
  std::map<std::string, std::string> keys = {{kGran[column], "gran"}};
  for (const auto& row : ScriptDataSystemCV::ScData)
    if (row.ScriptID_Name == "player1n" || (row.ScriptID_Name.starts_with("enemy") && row.ScriptID_Name.ends_with("n")))
      keys[row.ScriptBody[static_cast<size_t>(column)]] = row.ScriptID_Name;
  return keys;
}

// A cell as the order of its parts: each speech by its speaker's key, and "narration" for each
// run of lines outside the speeches.
std::vector<std::string> Parts(const std::string& cell, const std::map<std::string, std::string>& cast,
                               const Quotes& quotes) {
  std::vector<std::string> parts;
  // True from the line that opens a speech to the line that closes it. Lines in between add
  // nothing, so a speech counts once however many lines a language needs for it.
  bool speech = false;
  for (const std::string& line : ShownLines(cell)) {
    // A line opens a speech when the text before its first opening mark is exactly a name from the
    // cast. A quotation inside narration has other words before it and stays narration.
    size_t open = line.find(quotes.open);
    std::string speaker = open == std::string::npos ? "" : line.substr(0, open);
    if (!speech && cast.contains(speaker)) {
      parts.push_back(cast.at(speaker));
      speech = true;
    } else if (!speech && !line.empty() && (parts.empty() || parts.back() != "narration")) {
      // Neighbouring narration lines become one part: two such lines followed by a speech of
      // Gran's give "narration", "gran". After a speech the last part is a name, so narration
      // starts a new entry.
      parts.push_back("narration");
    }
    // Tested on the opening line too, so a speech of one line opens and closes in the same pass.
    if (speech && line.ends_with(quotes.close)) speech = false;
  }
  return parts;
}

TEST(StoryText, EveryLanguageTellsEachPageWithTheSameSpeechesAndNarrationInTheSameOrder) {
  ScriptDataCV::Init();
  std::map<std::string, std::string> cast[6];
  for (int col = 0; col < 6; ++col) cast[col] = CastKeys(col);
  for (const auto& row : ScriptDataCV::ScData) {
    if (row.ScriptID_Name.empty() || row.ScriptID_Name == "st5_5") continue;
    SCOPED_TRACE(row.ScriptID_Name);
    // English is the measure for the other columns. It must not be empty, or columns in which
    // nothing was recognised would agree with each other.
    std::vector<std::string> english = Parts(row.ScriptBody[1], cast[1], kQuotes[1]);
    EXPECT_FALSE(english.empty());
    for (int col = 0; col < 6; ++col)
      EXPECT_EQ(Parts(row.ScriptBody[static_cast<size_t>(col)], cast[col], kQuotes[col]), english) << kLanguages[col];
  }
}

TEST(StoryText, TheLinesOnceMissingFromTheJapaneseStoryAreToldInEveryLanguage) {
  // A closing narration and a line inside a speech, each with its words in every column.
  struct Case {
    const char* row;
    const char* words[6];
  } cases[] = {
      {"st1_2",
       {"看板娘、決意の朝である。", "A waitress has made up her mind.", "茶館看板娘，在這個早晨下定決心。",
        "茶馆看板娘，今早下定了决心。", "간판 소녀, 결심의 아침이다.", "Une serveuse vient de se décider."}},
      {"st3_2",
       {"お値段は言い値でよくてよ。", "Name your price, darling.", "開個價吧。", "开个价吧。", "값을 부르세요!",
        "Ton prix, ma chère\u00A0?"}},
  };
  ScriptDataCV::Init();
  for (const Case& c : cases) {
    const ScriptData* row = nullptr;
    for (const auto& r : ScriptDataCV::ScData)
      if (r.ScriptID_Name == c.row) row = &r;
    ASSERT_NE(row, nullptr) << c.row;
    for (int col = 0; col < 6; ++col) {
      std::string shown;
      // The lines are joined with nothing between them, so Japanese or Chinese words are found
      // even across a break. In languages with spaces a break takes the place of a space, so there
      // the words have to stand on one line.
      for (const std::string& line : ShownLines(row->ScriptBody[static_cast<size_t>(col)])) shown += line;
      EXPECT_NE(shown.find(c.words[col]), std::string::npos) << c.row << ", " << kLanguages[col] << ": " << shown;
    }
  }
}

TEST(StoryText, LinesNeitherStartNorEndWithPunctuationTheLanguageForbidsThere) {
  // Characters that may not begin a line, and characters that may not end one.
  const std::u32string cjkNoStart = U"、。，．・：；！？）」』】》〉”’ーぁぃぅぇぉっゃゅょァィゥェォッャュョ";
  const std::u32string cjkNoEnd = U"（「『【《〈“‘";
  // Space and no-break space are in both Latin sets: a break replaces the space between two words,
  // and one left beside it would shift the line. The other marks in this set must stay with the
  // word before them.
  const std::u32string latinNoStart = U" \u00A0!?:;,»”’)";
  const std::u32string latinNoEnd = U" \u00A0«“‘(";
  ScriptDataCV::Init();
  for (int col = 0; col < 6; ++col) {
    SCOPED_TRACE(kLanguages[col]);
    // Columns 1, 4 and 5 are English, Korean and French. Korean is therefore held to the Latin
    // sets, not to those for Japanese and Chinese.
    bool spaced = col == 1 || col == 4 || col == 5;  // languages that break at spaces
    const std::u32string& noStart = spaced ? latinNoStart : cjkNoStart;
    const std::u32string& noEnd = spaced ? latinNoEnd : cjkNoEnd;
    for (const auto& row : ScriptDataCV::ScData) {
      if (row.ScriptID_Name.empty() || row.ScriptID_Name == "st5_5") continue;
      for (const std::string& line : ShownLines(row.ScriptBody[static_cast<size_t>(col)])) {
        // Decoded so that the first and last entries are whole characters; the last byte of a kana
        // says nothing about which mark it is.
        std::u32string l = Decode(line);
        SCOPED_TRACE(row.ScriptID_Name + ": " + line);
        // Has to stop the test here, as front and back may not be called on an empty string.
        ASSERT_FALSE(l.empty()) << "an empty line";
        EXPECT_EQ(noStart.find(l.front()), std::u32string::npos) << "starts with " << Encode(l.front());
        EXPECT_EQ(noEnd.find(l.back()), std::u32string::npos) << "ends with " << Encode(l.back());
        EXPECT_EQ(line.find("  "), std::string::npos) << "a double space";
      }
    }
  }
}

TEST(Texts, EveryCharacterHasAGlyphInTheLanguagesFontAndInTheDefaultFont) {
  std::string error;
  ASSERT_TRUE(engine::Font::CheckAvailable(error)) << error;
  ScriptDataCV::Init();
  ScriptDataSystemCV::Init();
  // The rows are given as a pointer and a count so that one loop can walk both tables; the system
  // table has a seventh column besides the six languages.
  struct Table {
    const char* name;
    const ScriptData* rows;
    size_t count;
    int columns;
  } tables[] = {{"story", ScriptDataCV::ScData.data(), ScriptDataCV::ScData.size(), 6},
                {"system", ScriptDataSystemCV::ScData.data(), ScriptDataSystemCV::ScData.size(), 7}};
  for (const Table& t : tables) {
    for (int col = 0; col < t.columns; ++col) {
      // Both fonts must have the character, so a text stays readable when the default font is used
      // in place of the language's own.
      engine::FontPtr own = engine::Font::ForLanguage(col), fallback = engine::Font::Default();
      ASSERT_TRUE(own && fallback);
      // A set, so a character missing from many rows is listed once per column. The cells are
      // decoded with their markup, so the command characters need glyphs as well.
      std::set<char32_t> missing;
      for (size_t r = 0; r < t.count; ++r)
        for (char32_t c : Decode(t.rows[r].ScriptBody[static_cast<size_t>(col)]))
          if (!own->HasGlyph(c) || !fallback->HasGlyph(c)) missing.insert(c);
      std::string list;
      for (char32_t c : missing) list += Encode(c) + " ";
      EXPECT_TRUE(missing.empty()) << t.name << " table, column " << col << ": " << list;
    }
  }
}

// The game started in a harness; each case opens one story scene and taps through its pages.
struct StoryPages : ::testing::Test {
  std::unique_ptr<engine::testing::Harness> h;
  void SetUp() override {
    scenes::RegisterAll();
    h = std::make_unique<engine::testing::Harness>();
    h->Load("StartUp");
    ASSERT_TRUE(h->StepUntil([] { return SceneManager::GetActiveScene().name == "TitleScene"; }, 600));
  }
  void TearDown() override { h.reset(); }
  PublicValeSc* State() const { return StartUp::PV->GetComponent<PublicValeSc>(); }

  // A finished page: its row in the story table, the text as shown, and the size that text needs
  // as opposed to the size of its box.
  struct Page {
    int row;
    std::string text;
    float width, height;
  };
  // Taps through the script of the open scene's driver; the pages as they stood when each ended.
  std::vector<Page> TapThrough(DemoScript* d) {
    std::vector<Page> pages;
    int row = d->ScriptNo, previousStatus = d->ScriptStatus;
    // The limit ends a script that gets stuck. The pages gathered so far are returned, and the
    // caller's count of pages then fails.
    for (int frame = 0; frame < 4000; ++frame) {
      // True on the first frame of a page's end alone. The page stands for several frames until
      // the tap turns it, and would otherwise be recorded again each time.
      bool pageDone = d->ScriptStatus == DemoScript::kPageEnd && previousStatus != DemoScript::kPageEnd;
      // The last page is recorded here: the script switches off with DemoEndStatus at 1 instead of
      // waiting for another turn.
      bool scriptDone = !d->ScriptOn && d->DemoEndStatus == 1;
      if (pageDone || scriptDone)
        pages.push_back({row, d->TextBase->text, d->TextBase->preferredWidth(), d->TextBase->preferredHeight()});
      // The second condition leaves the loop when no script is running and none has finished, as
      // nothing more would come.
      if (scriptDone || (!d->ScriptOn && d->DemoEndStatus == 0)) break;
      previousStatus = d->ScriptStatus;
      // Follows ScriptNo only while the page is not at its end, and after the recording above, so
      // a page is stored with the row it was typed from.
      if (d->ScriptStatus != DemoScript::kPageEnd) row = d->ScriptNo;
      // Taps are held back during the fade and while letters are being typed, so pages appear at
      // their own pace and are not hurried.
      bool tap =
          d->FadeStatus == 0 && (d->ScriptStatus == DemoScript::kWaiting || d->ScriptStatus == DemoScript::kPageEnd);
      // The press is held for one frame and then released, which makes every tap a new one.
      if (tap) h->Press({-300, 800, 0});
      h->Step();
      if (tap) h->Release();
    }
    return pages;
  }
};

TEST_F(StoryPages, EveryPageOfEveryScriptFitsTheStoryBoxWithoutTheAutomaticWrap) {
  struct Scene {
    const char* name;
    int stage, demoNo;
    const char* extra;  // a row typed in the same scene after its script
    std::vector<std::string> rows;
  };
  std::vector<Scene> scenes;
  for (int s = 0; s < 5; ++s) {
    std::vector<std::string> chain;
    // Stages 1 to 4 have four pages and stage 5 has five, which makes 21. With five continue
    // pages, the ending, the tea break and its extra row that is 29 pages a language, 174 in all.
    for (int p = 1; p <= (s == 4 ? 5 : 4); ++p) chain.push_back("st" + std::to_string(s + 1) + "_" + std::to_string(p));
    scenes.push_back({"DemoMain", s, 0, nullptr, chain});
    scenes.push_back({"DemoMainContinue", s, 2, nullptr, {"con" + std::to_string(s + 1)}});
  }
  scenes.push_back({"DemoMain", 4, 1, nullptr, {"ending"}});
  scenes.push_back({"DemoMainTeaBreak", 1, 3, "demoplay", {"teabreak"}});

  ScriptDataCV::Init();
  std::map<std::string, int> index;
  // Maps a row's id to its place in the table, the form in which TapThrough reports a page.
  for (int i = 0; i < ScriptDataCV::kRows; ++i) index[ScriptDataCV::ScData[static_cast<size_t>(i)].ScriptID_Name] = i;
  for (int col = 0; col < 6; ++col) {
    for (const Scene& sc : scenes) {
      SCOPED_TRACE(std::string(kLanguages[col]) + ", " + sc.name + " of stage " + std::to_string(sc.stage + 1));
      // Set before the load, since the scene's driver reads language, stage and script number when
      // it starts.
      State()->AppLanguage = col;
      State()->StageCount = sc.stage;
      State()->DemoNo = sc.demoNo;
      SceneManager::LoadScene(sc.name);
      ASSERT_TRUE(h->StepUntil([&] { return SceneManager::GetActiveScene().name == sc.name; }, 10));
      h->Step();
      auto* d = engine::FindObjectOfType<DemoScript>();
      ASSERT_TRUE(d && d->TextBase);
      std::vector<Page> pages = TapThrough(d);
      std::vector<std::string> rows = sc.rows;
      if (sc.extra) {
        d->ClearText();  // as a scene of its own would start it
        d->IndentFlg = d->IndentRFlg = 0;
        d->IndentPer = 0;
        // The script just run left this at 1, and TapThrough takes 1 with the script off as the
        // end. The status goes back to typing for the same reason: the new row must not begin at a
        // page's end.
        d->DemoEndStatus = 0;
        d->ScriptStatus = DemoScript::kTyping;
        d->ScriptOnSet(sc.extra);
        for (Page& p : TapThrough(d)) pages.push_back(p);
        rows.push_back(sc.extra);
      }
      // Stops here when the counts differ, because the loop below uses one index for both lists.
      ASSERT_EQ(pages.size(), rows.size()) << "the script ran to its end, page by page";
      for (size_t i = 0; i < pages.size(); ++i) {
        const Page& p = pages[i];
        SCOPED_TRACE(rows[i]);
        ASSERT_EQ(p.row, index[rows[i]]);
        const std::string& cell = ScriptDataCV::ScData[static_cast<size_t>(p.row)].ScriptBody[static_cast<size_t>(col)];
        // The typed text has one newline per "@/" in the cell. A line too wide for the box gets an
        // extra one from the wrap, so a cell with three breaks must show exactly three newlines.
        EXPECT_EQ(Count(p.text, "\n"), Count(cell, "@/")) << "the automatic wrap broke a line:\n" << p.text;
        EXPECT_LE(Count(cell, "@/"), 5u) << "at most six lines";
        // The width is held against the driver's own wrapping limit, the height against the text's
        // box.
        EXPECT_LE(p.width, d->TextWidthSize);
        EXPECT_LE(p.height, d->TextBase->rectTransform()->size().y);
        // Compares bytes, not characters: a kana or a Chinese character takes three, so those
        // languages reach the limit with far fewer characters than English.
        EXPECT_LT(p.text.size(), DemoScript::kTextBytes);
      }
    }
  }
  // One harness runs through all languages and scenes, so a single look at its log covers every
  // page typed above.
  EXPECT_FALSE(h->HasLog("CommandError!"));
  EXPECT_FALSE(h->HasLog("Script text is longer than 1024 bytes; the rest is not shown"));
  EXPECT_FALSE(h->HasLog("Script line is longer than 256 bytes; the rest is not measured"));
}

// The teaching texts: the how-to-play card's lines, the first stage's hints and the duel's
// "blocked" mark, each written in every language (no column left in English) with the spacing
// French puts before its tall punctuation.
TEST(Texts, TheTeachingTextsAreWrittenInEveryLanguage) {
  ScriptDataSystemCV::Init();
  SceneTextCV::Init();
  struct Row {
    const char* key;
    const ScriptData* data;
  };
  std::vector<Row> rows;
  // Generic because the system and scene texts are separate tables. It gives a pointer into the
  // table, or null for an unknown key, which the ASSERT below reports under that key.
  auto find = [](const auto& table, const std::string& key) -> const ScriptData* {
    for (const auto& r : table)
      if (r.ScriptID_Name == key) return &r;
    return nullptr;
  };
  for (const char* key : {"sys15", "sys16", "sys17", "sys18", "sys19", "sys30", "sys31", "sys32", "sys33", "sys34"})
    rows.push_back({key, find(ScriptDataSystemCV::ScData, key)});
  rows.push_back({"blocked", find(SceneTextCV::ScData, "blocked")});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    ASSERT_NE(r.data, nullptr);
    const std::string& english = r.data->ScriptBody[1];
    for (int col = 0; col < 6; ++col) {
      const std::string& cell = r.data->ScriptBody[static_cast<size_t>(col)];
      SCOPED_TRACE(kLanguages[col]);
      EXPECT_FALSE(cell.empty());
      // The English column would be compared with itself.
      if (col != 1) {
        EXPECT_NE(cell, english) << "written in the language";
      }
      // Hints and marks are one line of plain text; the card's lines may only break.
      std::string plain = cell;
      // True for the rows of the card. For sys17, sys18 and "blocked" the breaks stay in the text,
      // so the check for "@" fails on them too.
      bool card = std::string(r.key) != "sys17" && std::string(r.key) != "sys18" && std::string(r.key) != "blocked";
      // Removes the breaks one at a time, searching again from the start: "a@/b@/c" becomes
      // "ab@/c", then "abc".
      for (size_t at = plain.find("@/"); card && at != std::string::npos; at = plain.find("@/")) plain.erase(at, 2);
      EXPECT_EQ(plain.find('@'), std::string::npos) << "no markup but line breaks on the card";
      if (col == 5) {
        // Looks for a plain space before the mark. The no-break space is made of other bytes and
        // passes, and it keeps the mark from being wrapped onto a line of its own.
        for (const char* mark : {" !", " ?", " :", " ;"}) EXPECT_EQ(cell.find(mark), std::string::npos) << mark;
      }
    }
  }
  // The marks' table has glyphs in each language's font.
  for (int col = 0; col < 6; ++col) {
    engine::FontPtr own = engine::Font::ForLanguage(col, true);
    ASSERT_TRUE(own);
    for (const auto& row : SceneTextCV::ScData)
      for (char32_t c : Decode(row.ScriptBody[static_cast<size_t>(col)]))
        EXPECT_TRUE(own->HasGlyph(c)) << Encode(c) << " in " << kLanguages[col];
  }
}

// The game taken to its title as for the story pages, to open its screens in each language.
struct Screens : StoryPages {
  void Open(const std::string& scene, int column) {
    // Written before the load, because the scene's texts are filled in when it starts. Stage 0 is
    // the first stage, the one that shows the hints.
    State()->AppLanguage = column;
    State()->StageCount = 0;
    SceneManager::LoadScene(scene);
    ASSERT_TRUE(h->StepUntil([&] { return SceneManager::GetActiveScene().name == scene; }, 10));
    h->Step(2);
  }
  static engine::Text* Label(GameObject* root, const std::string& path) {
    engine::Transform* t = root->transform()->Find(path);
    // Null when the path leads nowhere, so callers check the result before they read from it.
    return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
  }
  static engine::RectTransform* Box(engine::Text* t) { return t->rectTransform(); }
  // The box is placed by its middle, so its top is half a height above: at 100 with a height of 40
  // it is 120. Results can be compared only between boxes placed against the same parent.
  static float Top(engine::Text* t) { return Box(t)->anchoredPosition.y + Box(t)->size().y / 2; }
};

// Each row of the card (a move: its picture, what to do and a tip) holds its texts at the size
// they are built with, broken into lines that fit the row's width, above the row's end.
TEST_F(Screens, TheHowToPlayCardFitsEachMoveInItsRowInEveryLanguage) {
  for (int col = 0; col < 6; ++col) {
    SCOPED_TRACE(kLanguages[col]);
    Open("TitleScene", col);
    auto* title = engine::FindObjectOfType<TitleSc>();
    ASSERT_TRUE(title && title->HelpObj);
    GameObject* panel = title->HelpObj.get();
    panel->SetActive(true);
    // Gives the newly shown panel a few frames to fill in and lay out its texts before they are
    // measured.
    h->Step(3);
    GameObject* card = panel->transform()->Find("Card")->gameObject();
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      SCOPED_TRACE("row " + n);
      auto* art = card->transform()->Find("HelpArt" + n);
      ASSERT_NE(art, nullptr);
      EXPECT_TRUE(art->gameObject()->GetComponent<engine::Image>()->sprite) << "a picture of the move";
      engine::Text* line = Label(card, "HelpLine" + n);
      engine::Text* tip = Label(card, "HelpTip" + n);
      ASSERT_TRUE(line && tip);
      for (engine::Text* t : {line, tip}) {
        SCOPED_TRACE(t->text);
        EXPECT_FALSE(t->text.empty());
        // 38 for the line and 32 for the tip are the sizes they are built with, so a smaller
        // number means the text was shrunk to fit.
        EXPECT_FLOAT_EQ(t->fontSize, t == line ? 38 : 32) << "it fits without shrinking";
        EXPECT_LE(t->preferredWidth(), Box(t)->size().x + 0.5f);
        EXPECT_LE(std::count(t->text.begin(), t->text.end(), '\n'), 3) << "at most four lines";
        std::stringstream lines(t->text);
        // Counts decoded characters: two Chinese characters are six bytes and would slip through a
        // check of the string's size.
        for (std::string l; std::getline(lines, l);)
          EXPECT_GE(Decode(l).size(), 3u) << "a line left with a scrap: " << l;
      }
      // The end of the text itself, not of its box: with the top at 200 and a measured height of
      // 90 the line ends at 110, and the tip must start at 110 or lower.
      float lineBottom = Top(line) - line->preferredHeight();
      float tipBottom = Top(tip) - tip->preferredHeight();
      EXPECT_LE(Top(tip), lineBottom) << "the tip follows the line";
      // The first two rows end at the rule drawn under them. The third has no rule and ends where
      // the caution begins.
      float rowEnd = i < 2 ? card->transform()
                                 ->Find("HelpRule" + n)
                                 ->gameObject()
                                 ->GetComponent<engine::RectTransform>()
                                 ->anchoredPosition.y
                           : Top(Label(card, "HelpCaution"));
      EXPECT_GE(tipBottom, rowEnd + 4) << "within its row";
    }
  }
}

// The heart of a battle message's burst: the second shape of its picture, in picture units
// (the picture's middle is the word's origin, y up).
std::vector<engine::Vector2> BurstHeart(const std::string& art, engine::Vector2 size) {
  std::ifstream in(engine::Application::assetPath() + "/" + art);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string svg = buffer.str();
  size_t at = svg.find("<polygon points=\"");
  // Searching again from one character further on finds the second polygon; npos is passed
  // through, as adding 1 to it would start over at the beginning.
  at = at == std::string::npos ? at : svg.find("<polygon points=\"", at + 1);
  std::vector<engine::Vector2> heart;
  // A transform would move the shape away from the numbers read here, so such a picture gives no
  // points, as does a file that can't be read. The caller's check for at least eight points then
  // fails.
  if (at == std::string::npos || svg.find("transform", 0) != std::string::npos) return heart;
  // 17 is the length of the text searched for, so this takes what lies between the quotation
  // marks.
  std::stringstream points(svg.substr(at + 17, svg.find('"', at + 17) - at - 17));
  // The picture counts from its top left corner with y downwards. In one of 400 by 200 the point
  // 300,50 becomes 100,50: 300 - 200 and 100 - 50.
  float x = 0, y = 0;
  char comma = 0;
  while (points >> x >> comma >> y) heart.push_back({x - size.x / 2, size.y / 2 - y});
  return heart;
}

// Counts the edges crossed by a ray going right from the point; an odd number means inside. From
// the middle of a square the right side is crossed and the left is not, so the answer is true. An
// empty polygon gives false.
bool Inside(const std::vector<engine::Vector2>& polygon, engine::Vector2 p) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const engine::Vector2 &a = polygon[i], &b = polygon[j];
    // Comparing both ends the same way counts a corner at the ray's height once, and skips level
    // edges, which would otherwise divide by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The duel's words: each battle message's word lies inside its burst's light heart (the burst
// clear of the rival's face), the hints keep a readable size on their pill, and the "blocked"
// word fits its plate.
TEST_F(Screens, TheDuelsWordsFitTheirShapesInEveryLanguageAndLeaveTheRivalsFaceClear) {
  const char* const words[] = {"Battle", "Win", "Lose", "Rush", "Finish"};
  // In the same order as the words above, as one index picks both.
  const char* const bursts[] = {"battle/msg_start.svg", "battle/msg_win.svg", "battle/msg_lose.svg",
                                "battle/msg_rush.svg", "battle/msg_finish.svg"};
  for (int col = 0; col < 6; ++col) {
    SCOPED_TRACE(kLanguages[col]);
    Open("GameMainS1", col);
    GameObject* message = GameObject::Find("Message");
    ASSERT_NE(message, nullptr);
    for (int w = 0; w < 5; ++w) {
      SCOPED_TRACE(words[w]);
      GameObject* word = message->transform()->Find(words[w])->gameObject();
      // The words are hidden until their moment. Each is switched on to be laid out, measured, and
      // switched off again before the next.
      word->SetActive(true);
      h->Step(2);
      engine::Text* text = Label(word, "Text");
      ASSERT_NE(text, nullptr);
      ASSERT_FALSE(text->text.empty());
      auto* burst = word->transform()->Find("Burst")->gameObject()->GetComponent<engine::RectTransform>();
      std::vector<engine::Vector2> heart = BurstHeart(bursts[w], burst->size());
      ASSERT_GE(heart.size(), 8u) << "the burst's heart, drawn without a transform";
      // The word's ink: its measured width, and the height of capitals with descenders.
      engine::Vector2 c = Box(text)->anchoredPosition;
      // Half the word's width and height around its middle. At size 100 the height is taken as 90,
      // 45 up and 45 down; the line height would include empty space that may lie outside the
      // heart.
      float hw = text->preferredWidth() / 2, hh = text->fontSize * 0.45f;
      for (engine::Vector2 corner : {engine::Vector2{c.x - hw, c.y - hh}, engine::Vector2{c.x + hw, c.y - hh},
                                     engine::Vector2{c.x - hw, c.y + hh}, engine::Vector2{c.x + hw, c.y + hh}})
        EXPECT_TRUE(Inside(heart, corner))
            << text->text << " at " << text->fontSize << ": " << corner.x << ", " << corner.y;
      EXPECT_GE(text->fontSize, 60) << "still big";
      word->SetActive(false);
    }
    // The bursts sit above the rival's face.
    GameObject* rival = engine::FindObjectOfType<BattleMain>()->EnemyObject.get();
    ASSERT_NE(rival, nullptr);
    engine::Transform* face = rival->transform()->Find("Anime/Head/Face");
    ASSERT_NE(face, nullptr);
    // The drawn top of the face in the world, compared below with the lower edge of the message's
    // box, which lies half its height under its middle.
    float faceTop = face->gameObject()->GetComponent<engine::SpriteRenderer>()->bounds().yMax();
    float burstBottom =
        message->transform()->position().y - message->GetComponent<engine::RectTransform>()->size().y / 2;
    EXPECT_GE(burstBottom, faceTop) << "the face she must hit stays clear";
    // The first stage's hints and the blocked mark.
    struct Fit {
      const char* path;
      // The size the label is built with. It may shrink to four fifths of that, so 52 may go down
      // to 41.6 and 64 to 51.2.
      float built;
    } fits[] = {{"Guide1/Text", 52}, {"Guide2/Text", 52}, {"BlowMarks/Blocked/Text", 64}};
    GameObject* canvas = GameObject::Find("BattleCanvas");
    ASSERT_NE(canvas, nullptr);
    for (const Fit& f : fits) {
      SCOPED_TRACE(f.path);
      engine::Transform* t = canvas->transform()->Find(f.path);
      ASSERT_NE(t, nullptr);
      // The hints and the mark are hidden when the battle opens, so the plate and its text are
      // both switched on to get a layout that can be measured.
      t->parent()->gameObject()->SetActive(true);
      t->gameObject()->SetActive(true);
      h->Step(2);
      engine::Text* label = t->gameObject()->GetComponent<engine::Text>();
      EXPECT_FALSE(label->text.empty());
      EXPECT_GE(label->fontSize, f.built * 0.8f) << label->text;
      EXPECT_LE(label->preferredWidth(), Box(label)->size().x + 0.5f) << label->text;
    }
  }
}

}  // namespace
