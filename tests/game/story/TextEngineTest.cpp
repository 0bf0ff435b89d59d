// The script text engine: the story driver's typing machine and the static label converters.
#include <gtest/gtest.h>

#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/anim/Animation.h"
#include "engine/testing/Harness.h"
#include "scenes/Build.h"
#include "story/DemoScript.h"
#include "story/ScriptData.h"
#include "story/StringSet.h"

namespace {

using engine::GameObject;
using engine::Text;
using engine::TextAlignment;

// Records the animation cues the picture plays (each cue state calls Cue at its start).
class CueRecorder : public engine::Component {
 public:
  std::vector<std::string> cues;
  void Awake() override {
    RegisterMessage("Cue", [this](const std::string& s) { cues.push_back(s); });
  }
};

// One state per cue name, with a single event at time 0 that passes the state's own name to
// CueRecorder. A test can then read from the recorder which states the driver really started, and
// in what order.
std::shared_ptr<engine::AnimatorController> CueController() {
  auto ctl = std::make_shared<engine::AnimatorController>();
  ctl->name = "TestCues";
  engine::AnimatorLayer layer;
  layer.name = "Base";
  for (const char* name : {"Scene10", "Scene11", "Scene12"}) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->events = {{0, "Cue", name}};
    layer.states.push_back({name, clip, 1});
  }
  ctl->layers.push_back(layer);
  return ctl;
}

// A story driver that is not run by the engine: each Frame steps the engine and then the typing
// machine once, as the driver does when its scene is running.
struct Typing : ::testing::Test {
  engine::testing::Harness h;
  PublicValeSc* pv = nullptr;
  DemoScript* d = nullptr;
  Text* page = nullptr;
  Text* line = nullptr;
  CueRecorder* recorder = nullptr;

  // Order matters here: the language and the static PV pointer are in place before the tables are
  // filled and the driver is created. Disabling the driver leaves ScriptStep to Frame, so a test
  // can count typing steps exactly.
  void SetUp() override {
    GameObject* state = GameObject::Create("PublicValue");
    pv = state->AddComponent<PublicValeSc>();
    pv->AppLanguage = 1;
    StartUp::PV = state;
    ScriptDataCV::Init();
    GameObject* canvas = scenes::MakeCanvas("Canvas");
    page = scenes::MakeLabel(canvas->transform(), "TextBase", "", {0, 0}, {960, 540}, 46, TextAlignment::TopLeft);
    line = scenes::MakeLabel(canvas->transform(), "TextBase2", "", {0, 0}, {960, 540}, 46, TextAlignment::TopLeft);
    GameObject* picture = GameObject::Create("Picture");
    auto* animator = picture->AddComponent<engine::Animator>();
    animator->controller = CueController();
    recorder = picture->AddComponent<CueRecorder>();
    d = GameObject::Create("Driver")->AddComponent<DemoScript>();
    d->SetEnabled(false);
    d->Pvc = pv;
    d->TextBase = page;
    d->TextBase2 = line;
    d->ani = animator;
    // Wide enough that the short rows of most cases do not wrap; tests about wrapping or long
    // lines set their own width.
    d->TextWidthSize = 4000;
    h.Step();
  }
  // The row tables and StartUp::PV are static and outlive a test. The pointer is cleared because
  // its object belongs to this test, and Init puts back the rows that SetRow overwrote.
  void TearDown() override {
    StartUp::PV = nullptr;
    ScriptDataCV::Init();
  }
  // A story row with the same text in every column.
  static void SetRow(size_t slot, const std::string& key, const std::string& body) {
    ScriptData& row = ScriptDataCV::ScData[slot];
    row.ScriptID_Name = key;
    row.ScriptBody.fill(body);
  }
  void Frame(bool tap = false) {
    // The press comes before the engine step so that this frame's input holds it when ScriptStep
    // runs. The release follows at once, so one call makes a tap of one frame.
    if (tap) h.Press({0, 800, 0});
    h.Step();
    d->ScriptStep();
    if (tap) h.Release();
  }
  // Frames until the page shows the text (false when it does not within the limit).
  bool FramesUntilPage(const std::string& text, int limit = 600) {
    // The text is compared before each frame, so a page that already matches costs no frame, and
    // the loop ends on the very frame the text first appears. The comparison is exact: waiting for
    // "a" fails if the page goes from empty straight to "ab".
    for (int i = 0; i < limit && page->text != text; ++i) Frame();
    return page->text == text;
  }
  // Frames until typing stops; returns the frames it took.
  int RunToStop(int limit = 3000) {
    // The limit keeps a script that never stops from hanging the test. A result equal to the limit
    // can mean that typing was still on.
    int n = 0;
    while (d->ScriptOn && n < limit) Frame(), ++n;
    return n;
  }
  // Forgets the page before the next case.
  void Reset() {
    // DemoEndStatus and ScriptStatus are set back too; otherwise the end status of one case would
    // satisfy the check of the next, or a hurried case would make the next one start hurried.
    d->ClearText();
    page->text.clear();
    d->DemoEndStatus = 0;
    d->ScriptStatus = DemoScript::kTyping;
  }
  float Width(const std::string& text) {
    // Measures with the driver's own TextBase2, which has the same font size as the page. This
    // replaces that label's text, so call it when typing has stopped.
    line->text = text;
    return line->preferredWidth();
  }
};

TEST_F(Typing, EachLanguageSpeedWaitsItsFramesAfterEveryCharacter) {
  struct Case {
    int language, wait;
  } cases[] = {{1, 2}, {3, 10}, {0, 5}, {5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language));
    pv->AppLanguage = c.language;
    Reset();
    d->ScriptOnSet("st1_1");
    std::vector<int> changes;
    std::string last = page->text;
    // Eight changes need about 8 * (wait + 1) frames; the limit of 12 leaves room for a delay
    // before the first one. Only the gaps between changes are checked, so that delay does not
    // count.
    for (int f = 0; f < 12 * (c.wait + 1) && changes.size() < 8; ++f) {
      Frame();
      if (page->text != last) changes.push_back(f), last = page->text;
    }
    ASSERT_EQ(changes.size(), 8u);
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], c.wait + 1) << "gap " << i;
  }
}

TEST_F(Typing, HangingIndentTagsGoInFrontOfTheLineBreaksTheyBelongTo) {
  SetRow(29, "hang", "@SP[1]Mira\"@TBLine one.@/Line two.@TN@/Line three.@ED");
  d->ScriptOnSet("hang");
  RunToStop();
  ASSERT_EQ(d->DemoEndStatus, 1);
  float speaker = Width("Mira\"");
  ASSERT_GT(speaker, 0);
  // The indent is the width of what stands before @TB, here the speaker's name with its quote
  // mark.
  EXPECT_FLOAT_EQ(d->IndentPer, speaker);
  // The opening tag stands before the first line break and the closing tag before the second. Each
  // tag so takes effect on the line after its break: line one keeps indent 0 although the opening
  // tag ends it.
  EXPECT_EQ(page->text,
            "Mira\"Line one.<line-indent=" + ShortestFloat(speaker) + ">\nLine two.</line-indent>\nLine three.");
  const auto& layout = page->layout();
  ASSERT_EQ(layout.lineIndents.size(), 3u);
  EXPECT_FLOAT_EQ(layout.lineIndents[0], 0);
  EXPECT_FLOAT_EQ(layout.lineIndents[1], speaker) << "the second line starts under the speech";
  EXPECT_FLOAT_EQ(layout.lineIndents[2], 0) << "the third line is not indented";
}

TEST_F(Typing, ATapHurriesToThePageEndOrScriptEndPlayingOnlyTheLastCueInStoryScenes) {
  struct Case {
    int demoNo;
    bool page;
    bool cue;
  } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("DemoNo " + std::to_string(c.demoNo) + (c.page ? " with a page" : " to the end"));
    pv->DemoNo = c.demoNo;
    recorder->cues.clear();
    Reset();
    SetRow(29, "hurry", std::string("@SP[3]ab@AN[10]cd@AN[11]@AN[12]ef") + (c.page ? "@SC[after]" : "@ED"));
    SetRow(28, "after", "@SP[3]gh@ED");
    d->ScriptOnSet("hurry");
    ASSERT_TRUE(FramesUntilPage("a"));
    Frame(true);
    Frame();
    EXPECT_EQ(page->text, "abcdef");
    // Frame steps the engine before the driver, so a cue state started by the last ScriptStep
    // needs one more engine step before its event at time 0 reaches the recorder.
    h.Step();
    EXPECT_EQ(recorder->cues, c.cue ? std::vector<std::string>{"Scene12"} : std::vector<std::string>{});
    if (c.page) {
      // At a page end the script is still on and ScriptID already holds the next row's key, while
      // the old page stays shown until the tap.
      EXPECT_TRUE(d->ScriptOn);
      EXPECT_EQ(d->ScriptStatus, DemoScript::kPageEnd);
      EXPECT_EQ(d->ScriptID, "after");
      Frame(true);
      EXPECT_EQ(page->text, "") << "the tap turns the page";
      EXPECT_TRUE(FramesUntilPage("g"));
    } else {
      EXPECT_FALSE(d->ScriptOn);
      EXPECT_EQ(d->DemoEndStatus, 1);
    }
  }
}

TEST_F(Typing, AWaitPausesItsFramesAndATapDuringItHurries) {
  for (int tapAt : {-1, 10}) {
    SCOPED_TRACE(tapAt < 0 ? "no tap" : "tap during the pause");
    Reset();
    SetRow(29, "pause", "@SP[2]a@WT[30]bc@ED");
    d->ScriptOnSet("pause");
    ASSERT_TRUE(FramesUntilPage("a"));
    int frames = 0;
    while (page->text == "a" && frames < 100) {
      ++frames;
      // With tapAt -1 the comparison never holds, because frames starts at 1 here. Frame 10 lies
      // inside the pause, which begins after the third frame.
      Frame(frames == tapAt);
    }
    if (tapAt < 0) {
      // The count includes the frame that types "b": 2 + 1 + 30 frames pass with only "a" shown,
      // and the 34th changes the page.
      EXPECT_EQ(frames, 3 + 31) << "two frames of speed, the pause step, then thirty frames";
      EXPECT_EQ(page->text, "ab");
    } else {
      // The tapped frame still shows "a"; the rest of the row, past the pause, appears in the
      // following frame.
      EXPECT_EQ(frames, tapAt + 1);
      EXPECT_EQ(page->text, "abc");
      EXPECT_EQ(d->DemoEndStatus, 1);
    }
  }
}

TEST_F(Typing, AnUnknownCommandStopsTheScriptWithCommandError) {
  // The three ways a command can fail: an unknown pair of letters, one letter running into
  // ordinary text, and an @ with nothing after it.
  const char* rows[] = {"ab@XYcd@ED", "ab@Xcd@ED", "ab@"};
  for (const char* row : rows) {
    for (bool hurry : {false, true}) {
      SCOPED_TRACE(std::string(row) + (hurry ? " hurried" : " typed"));
      h.logs.clear();
      Reset();
      SetRow(29, "broken", row);
      d->ScriptOnSet("broken");
      // The status is set directly instead of by a tap, so the hurried case meets the bad command
      // without having typed anything first.
      d->ScriptStatus = hurry ? DemoScript::kHurry : DemoScript::kTyping;
      RunToStop(100);
      // Exactly one message: the script must stop at the error, not meet it again in each
      // following frame.
      EXPECT_EQ(h.CountLog("CommandError!"), 1);
      EXPECT_FALSE(d->ScriptOn);
      EXPECT_EQ(d->DemoEndStatus, 0) << "the script never reaches its end";
      EXPECT_EQ(d->TextString().find("cd"), std::string::npos);
    }
  }
}

TEST_F(Typing, APageToAKeyNoRowHasStopsTyping) {
  // A key longer than the 128-byte key buffer is a key no row has.
  for (const std::string& key : {std::string("nowhere"), std::string(200, 'k')}) {
    SCOPED_TRACE(key.size());
    Reset();
    SetRow(29, "lost", "@SP[1]ab@SC[" + key + "]cd@ED");
    // The long key gets a row of its own, so the stop is caused by its length and not by a missing
    // row. Were the key found, the page would go on to "never".
    if (key.size() > 128) SetRow(28, key, "@SP[1]never@ED");
    d->ScriptOnSet("lost");
    RunToStop(100);
    EXPECT_FALSE(d->ScriptOn);
    EXPECT_EQ(d->DemoEndStatus, 0);
    EXPECT_EQ(page->text, "ab");
    // Stc must stay within the 128 bytes of the key buffer even after a key of 200.
    EXPECT_LE(d->Stc, 128);
  }
}

TEST_F(Typing, RowsLongerThanTheBuffersAreCutAtTheirLimits) {
  std::string wide;
  // 394 characters of three bytes make 1182 bytes, over the text limit of 1024. A line has 59 of
  // them, 177 bytes, which stays under the line limit of 256, so this row fills only one of the
  // two buffers.
  for (int i = 0; i < 400; ++i) wide += i % 60 == 59 ? "@/" : "\xE3\x81\x82";  // あ, a line break every 60
  struct Case {
    std::string body;
    bool textFull, lineFull;
  } cases[] = {{std::string(1100, 'x') + "@ED", true, true}, {wide + "@ED", true, false}};
  d->TextWidthSize = 1e9f;  // no wrapping: one line as long as the row
  for (const Case& c : cases) {
    h.logs.clear();
    Reset();
    SetRow(29, "long", c.body);
    d->ScriptOnSet("long");
    d->ScriptStatus = DemoScript::kHurry;
    RunToStop(10);
    // A full buffer does not stop the script: the rest is read without being shown, and @ED is
    // still reached.
    EXPECT_EQ(d->DemoEndStatus, 1);
    EXPECT_LE(d->DstCount, 1024);
    EXPECT_LE(d->DstCount2, 256);
    // A line of the wide row takes 59 * 3 + 1 = 178 bytes with its break, so five take 890 and
    // byte 1024 falls two bytes into a character of the sixth. A plain cut there would leave a
    // broken character.
    EXPECT_EQ(Utf8RoundTrip(d->TextString()), d->TextString()) << "only whole characters are kept";
    EXPECT_EQ(h.CountLog("Script text is longer than 1024 bytes; the rest is not shown"), c.textFull ? 1 : 0);
    EXPECT_EQ(h.CountLog("Script line is longer than 256 bytes; the rest is not measured"), c.lineFull ? 1 : 0);
  }
}

TEST_F(Typing, ALineBreaksRightAfterTheCharacterThatMadeItTooWide) {
  d->TextWidthSize = 424;  // lines may be 400 units wide
  std::string words;
  for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
  SetRow(29, "wrap", "@SP[1]" + words + "@ED");
  d->ScriptOnSet("wrap");
  d->ScriptStatus = DemoScript::kHurry;
  RunToStop(10);
  std::vector<std::string> lines;
  std::string text = page->text;
  for (size_t start = 0;;) {
    size_t nl = text.find('\n', start);
    // On the last line nl is npos, and the huge length that results makes substr take all that is
    // left.
    lines.push_back(text.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  ASSERT_GT(lines.size(), 2u);
  // The last line is left out, since it ends with the text and not because it grew too wide.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    // The break follows the character that crossed the limit, so a wrapped line is wider than 400
    // but fits without its last character. The text is ASCII, so dropping one byte drops one
    // character.
    EXPECT_GT(Width(lines[i]), 400) << lines[i];
    EXPECT_LE(Width(lines[i].substr(0, lines[i].size() - 1)), 400) << lines[i];
  }
}

struct StaticLabels : ::testing::Test {
  engine::testing::Harness h;
  PublicValeSc* pv = nullptr;
  void SetUp() override {
    GameObject* state = GameObject::Create("PublicValue");
    pv = state->AddComponent<PublicValeSc>();
    pv->AppLanguage = 1;
    StartUp::PV = state;
  }
  void TearDown() override {
    StartUp::PV = nullptr;
    ScriptDataSystemCV::Init();
  }
};

TEST_F(StaticLabels, ScriptThawKeepsLineBreaksAndDropsTimingAndCues) {
  auto* s = GameObject::Create("Label")->AddComponent<StringSet>();
  ScriptDataSystemCV::Init();
  ScriptData& row = ScriptDataSystemCV::ScData[104];
  // Emptying the other columns means that the expected text can come only from the column of the
  // chosen language.
  row.ScriptBody.fill("");
  row.ScriptBody[1] = "@SP[2]@AN[3]One@/Two@WT[5]@AS[1]@/Three";
  row.ScriptBody[3] = "一@/二";
  EXPECT_EQ(s->ScriptThaw(104), "One\nTwo\nThree");
  pv->AppLanguage = 3;
  EXPECT_EQ(s->ScriptThaw(104), "一\n二") << "the column of the current language";
}

TEST_F(StaticLabels, LabelsShowTheirRowOrKeepTheirTextWhenNoRowHasTheKey) {
  ScriptDataSystemCV::Init();
  std::string start = ScriptDataSystemCV::Get("start");
  // An empty row would make the cases below pass with a blank label, so the table must really hold
  // text for this key.
  ASSERT_FALSE(start.empty());
  struct Case {
    bool rich;
    const char* key;
    std::string want;
  } cases[] = {{true, "start", start},
               {false, "start", start},
               {true, "no-such-key", "as set"},
               {false, "no-such-key", "as set"}};
  std::vector<Text*> labels;
  GameObject* canvas = scenes::MakeCanvas("Canvas");
  for (const Case& c : cases) {
    // Labels start with "as set", which tells a label that kept its text from one that was
    // blanked.
    Text* label = scenes::MakeLabel(canvas->transform(), c.key, "as set", {0, 0}, {900, 100}, 40);
    if (c.rich)
      label->gameObject()->AddComponent<StringSet>()->ID_Name = c.key;
    else
      label->gameObject()->AddComponent<StringSetText>()->ID_Name = c.key;
    labels.push_back(label);
  }
  h.Step();
  for (size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(labels[i]->text, cases[i].want) << cases[i].key << (cases[i].rich ? " rich" : " plain");
}

}  // namespace
