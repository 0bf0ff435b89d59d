/*
 * Drives the tuning panel of the logo screen through simulated touches and checks the per-stage
 * tables it edits. The fixture launches the game, loads the logo scene and finds the panel;
 * holding an empty spot opens it, and its buttons are then found by row tag and by name. A press
 * changes the first stage's value in the shared state, and the tests compare both that value and
 * the label showing it. The last two tests cover how the tables are filled, first from stub
 * fighters with telltale numbers and then from the game's own.
 */
#include <gtest/gtest.h>

#include "TitleFixture.h"
#include "battle/FighterTuning.h"
#include "battle/Fighters.h"
#include "battle/HelpSc.h"

using namespace engine;

namespace {

struct TuningPanel : TitleFixture {
  HelpSc* panel = nullptr;

  // Call this before the other helpers, since they use the running harness and the panel pointer
  // set here. Two frames pass before the panel is looked up.
  void OpenLogoScene() {
    Launch();
    SceneManager::LoadScene("LogoScene");
    h->Step(2);
    panel = FindObjectOfType<HelpSc>();
    ASSERT_NE(panel, nullptr);
  }
  // Holds the pointer on an empty spot of the logo screen for some frames.
  void Hold(int frames) {
    // The pointer stays down for exactly the given number of frames; the frame after the release
    // separates this touch from the next one.
    h->Press({0, -700, 0});
    h->Step(frames);
    h->Release();
    h->Step();
  }
  // Holds for exactly the opening threshold in one touch. Status 1 is the open state, 0 the closed
  // one.
  void Open() {
    Hold(HelpSc::kOpenFrames);
    ASSERT_EQ(panel->status, 1);
  }
  // The up and down buttons of a row share its tag, so the object's name decides between them. A
  // missing button records a failure and gives null, which Press checks before using it.
  GameObject* ButtonOf(const std::string& tag, const std::string& name) {
    for (GameObject* go : GameObject::FindGameObjectsWithTag(tag))
      if (go->name == name) return go;
    ADD_FAILURE() << "no " << name << " for " << tag;
    return nullptr;
  }
  // Touches the button's own position and keeps it down for the given frames. The default of one
  // frame gives exactly one step, which the tests of bounds and rounding rely on.
  void Press(const std::string& tag, bool up, int frames = 1) {
    GameObject* b = ButtonOf(tag, up ? "PanelUp" : "PanelDown");
    if (!b) return;
    h->Press(b->transform()->position());
    h->Step(frames);
    h->Release();
    h->Step();
  }
  std::string Label(int i) { return panel->P_HP_Text[static_cast<size_t>(i)]->text; }
};

TEST_F(TuningPanel, OpensAfter201HeldFramesSpreadOverSeveralTouches) {
  OpenLogoScene();
  EXPECT_FALSE(panel->Can->activeSelf());
  Hold(80);
  Hold(80);
  // 80 + 80 + 40 = 200 held frames, one short of opening. The count carries over between touches,
  // and the frame after each release adds nothing to it.
  Hold(40);
  EXPECT_EQ(panel->TapCount, 200);
  EXPECT_EQ(panel->status, 0);
  EXPECT_EQ(panel->ls->status, 0);
  Hold(1);
  EXPECT_EQ(panel->status, 1);
  EXPECT_EQ(panel->ls->status, 1) << "the logo waits while the panel is open";
  EXPECT_TRUE(panel->Can->activeSelf());
  // A long wait with the panel open: the logo must not move on to the title by itself.
  h->Step(400);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "LogoScene");

  h->Press(GameObject::Find("Exit")->transform()->position());
  // The panel closes on the frame of the press, before the pointer is released.
  h->Step();
  EXPECT_EQ(panel->status, 0);
  EXPECT_EQ(panel->ls->status, 0);
  EXPECT_FALSE(panel->Can->activeSelf());
  h->Release();
  h->Step(2);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "TitleScene") << "the logo goes on once the panel closes";
}

TEST_F(TuningPanel, AHeldButtonActsOncePausesThenRepeatsEveryFrame) {
  OpenLogoScene();
  Open();
  // The first held frame makes one step, then nothing happens until frame 30, from which each
  // frame adds one. So 40 frames give 1 + (40 - 30 + 1) = 12 steps.
  struct Case {
    int frames, steps;
  } cases[] = {{1, 1}, {29, 1}, {30, 2}, {40, 12}};
  for (const Case& c : cases) {
    // Set again for each case, so the steps of the case before don't add up.
    State()->PlayerAttackPower[0] = 100;
    Press("PlayerAttack", true, c.frames);
    EXPECT_EQ(State()->PlayerAttackPower[0], 100 + c.steps) << c.frames << " frames";
    EXPECT_EQ(Label(2), std::to_string(100 + c.steps));
  }
}

TEST_F(TuningPanel, EachStepKeepsItsRowWithinItsBounds) {
  OpenLogoScene();
  Open();
  using F = PublicValeSc::Stages PublicValeSc::*;
  // One row of the panel, one press and its outcome. The member pointer picks the table to edit,
  // so a single loop can serve all rows; label is the index of the row's text. A step that would
  // cross a bound stops on it: 99.5 goes to 100, not 100.5, when the hit points are 100. Attack
  // power may pass below zero, from 0 to -1. Most rows show the whole part only, so 9.7 reads "9",
  // while turn speeds keep a decimal.
  struct Case {
    const char* tag;
    bool up;
    F field;
    float from, want;
    int label;
    const char* shown;
    F other = nullptr;  // another value of the stage the row depends on
    float otherValue = 0;
  } cases[] = {
      {"PlayeHp", false, &PublicValeSc::PlayerHP, 1, 1, 0, "1"},
      {"PlayeHp", true, &PublicValeSc::PlayerHP, 500, 501, 0, "501"},
      {"PlayerIconValue", true, &PublicValeSc::PlayerIconValue, 100, 100, 1, "100", &PublicValeSc::PlayerHP, 100},
      {"PlayerIconValue", true, &PublicValeSc::PlayerIconValue, 99.5f, 100, 1, "100", &PublicValeSc::PlayerHP, 100},
      {"PlayerIconValue", false, &PublicValeSc::PlayerIconValue, 1, 1, 1, "1"},
      {"PlayerAttack", false, &PublicValeSc::PlayerAttackPower, 0, -1, 2, "-1"},
      {"PlayerCriticalAdd", false, &PublicValeSc::PlayerCriticalAdd, 10.7f, 9.7f, 3, "9"},
      {"PlayerTurnSpeed", false, &PublicValeSc::PlayerTurnSpeed, 0.5f, 0.5f, 4, "0.5"},
      {"PlayerTurnSpeed", true, &PublicValeSc::PlayerTurnSpeed, 1.95f, 2, 4, "2"},
      {"PlayerTurnSpeed", true, &PublicValeSc::PlayerTurnSpeed, 1, 1.1f, 4, "1.1"},
      {"EnemyHp", false, &PublicValeSc::EnemyHP, 1, 1, 5, "1"},
      {"EnemyIconValue", true, &PublicValeSc::EnemyIconValue, 300, 300, 6, "300", &PublicValeSc::EnemyHP, 300},
      {"EnemyAttack", true, &PublicValeSc::EnemyAttackPower, 100, 101, 7, "101"},
      {"EnemyCriticalAdd", false, &PublicValeSc::EnemyCriticalAdd, 0, 0, 8, "0"},
      {"EnemyAttackValue", false, &PublicValeSc::EnemyAttackValue, 0, -1, 9, "-1"},
      {"EnemyEscape", true, &PublicValeSc::EnemyEscape, 100, 100, 10, "100"},
      {"EnemyEscape", false, &PublicValeSc::EnemyEscape, 0, 0, 10, "0"},
      {"EnemyMissRev", true, &PublicValeSc::EnemyMissReverse, 100, 100, 12, "100"},
      {"EnemyFake", false, &PublicValeSc::EnemyFake, 0, 0, 13, "0"},
      {"EnemyCritical", true, &PublicValeSc::EnemyCritical, 99, 100, 14, "100"},
      {"EnemyTurnSpeed", false, &PublicValeSc::EnemyTurnSpeed, 0.55f, 0.5f, 15, "0.5"},
      {"EnemyTurnSpeed", true, &PublicValeSc::EnemyTurnSpeed, 1.95f, 2, 15, "2"},
      {"LimitAttackPower", true, &PublicValeSc::limitAttackPow, 300, 300, 17, "300"},
      {"LimitAttackPower", false, &PublicValeSc::limitAttackPow, 1, 1, 17, "1"},
      {"PiyoDamage", true, &PublicValeSc::PiyoDamage, 299, 300, 18, "300"},
      {"PiyoDamage", false, &PublicValeSc::PiyoDamage, 1, 1, 18, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.up ? " up from " : " down from ") + std::to_string(c.from));
    PublicValeSc& v = *State();
    (v.*c.field)[0] = c.from;
    // The hit points must be in place before the press, as they are the upper bound of the icon
    // value.
    if (c.other) (v.*c.other)[0] = c.otherValue;
    // Taken before the press, so a write to the neighbouring stage would show as a difference.
    float otherStage = (v.*c.field)[1];
    Press(c.tag, c.up);
    // Compared with a tolerance, because steps such as 10.7 - 1 needn't land on the exact float.
    EXPECT_FLOAT_EQ((v.*c.field)[0], c.want);
    EXPECT_EQ(Label(c.label), c.shown);
    EXPECT_EQ((v.*c.field)[1], otherStage) << "only the edited stage changes";
  }
}

TEST_F(TuningPanel, TurnSpeedsShowWithoutTheFloatsRoundingError) {
  OpenLogoScene();
  Open();
  // Steps of 0.1 from 1 gather the float's rounding error (1.5000001 after five steps up).
  struct Case {
    const char* tag;
    int label;
    bool up;
    int presses;
    const char* shown;
  } cases[] = {
      {"PlayerTurnSpeed", 4, true, 3, "1.3"},  {"PlayerTurnSpeed", 4, true, 5, "1.5"},
      {"PlayerTurnSpeed", 4, true, 9, "1.9"},  {"PlayerTurnSpeed", 4, true, 10, "2"},
      {"PlayerTurnSpeed", 4, false, 2, "0.8"}, {"PlayerTurnSpeed", 4, false, 3, "0.7"},
      {"PlayerTurnSpeed", 4, false, 4, "0.6"}, {"EnemyTurnSpeed", 15, true, 7, "1.7"},
      {"EnemyTurnSpeed", 15, false, 5, "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.up ? " up " : " down ") + std::to_string(c.presses) + " times");
    // Both speeds go back to 1 so that a case counts only its own presses.
    State()->PlayerTurnSpeed[0] = State()->EnemyTurnSpeed[0] = 1;
    // Separate one-frame touches, each worth 0.1: seven up from 1 must read "1.7", five down
    // "0.5".
    for (int i = 0; i < c.presses; ++i) Press(c.tag, c.up);
    EXPECT_EQ(Label(c.label), c.shown);
  }
}

TEST_F(TuningPanel, LoweringHitPointsLeavesTheIconValueAndTheDebugRowSwitchesAtOnce) {
  OpenLogoScene();
  Open();
  PublicValeSc& v = *State();
  // Hit points and icon value start equal, at the icon value's upper bound. Lowering the hit
  // points to 99 must leave the icon value at 100, so that bound acts only when the icon row
  // itself is pressed.
  v.PlayerHP[0] = 100;
  v.PlayerIconValue[0] = 100;
  Press("PlayeHp", false);
  EXPECT_EQ(v.PlayerHP[0], 99);
  EXPECT_EQ(v.PlayerIconValue[0], 100);

  Press("DebugMode", true);
  EXPECT_TRUE(v.DebugOn);
  EXPECT_EQ(Label(16), "ON");
  Press("DebugMode", false);
  EXPECT_FALSE(v.DebugOn);
  EXPECT_EQ(Label(16), "OFF");

  // A button whose tag has no row changes nothing.
  GameObject* b = ButtonOf("EnemyHp", "PanelUp");
  // Press looks buttons up by tag, so the renamed button is still found and touched; only the
  // panel has no row for it.
  b->tag = "NoSuchRow";
  v.EnemyHP[0] = 5;
  Press("NoSuchRow", true);
  EXPECT_EQ(v.EnemyHP[0], 5);
}

TEST_F(TuningPanel, TheTablesAreFilledFromTheFighterTemplatesOnlyOnce) {
  Engine::RegisterTemplate("StubPlayer", [] {
    GameObject* go = GameObject::Create("StubPlayer");
    auto* p = go->AddComponent<PlayerParamator>();
    // The four values differ from one another, so a value copied into the wrong table shows up.
    p->Player_HP = 640, p->HpIconAv = 80, p->Player_Power = 120, p->Player_CriticalAdd = 15;
    return go;
  });
  // Five rivals whose numbers depend on k = 1 to 5 and on the field. The third has 300 hit points,
  // icon value 30 and escape 43, so a mixed-up rival or field can't match.
  for (int i = 0; i < 5; ++i)
    Engine::RegisterTemplate("StubEnemy" + std::to_string(i + 1), [i] {
      // All five share this object name, unlike their template names, so one Find later covers any
      // copy left behind.
      GameObject* go = GameObject::Create("StubEnemy");
      auto* e = go->AddComponent<EnemyParamator>();
      float k = static_cast<float>(i + 1);
      e->Enemy_MAX_HP = 100 * k, e->HpIconAv = 10 * k, e->Enemy_Power = 20 * k, e->Enemy_CriticalAdd = k,
      e->Enemy_AttackValue = 30 + k, e->Enemy_Escape = 40 + k, e->Enemy_ReverseValue = 50 + k,
      e->Enemy_MissReverseValue = 60 + k, e->Enemy_Fake = 70 + k, e->Enemy_Critical = 80 + k, e->Enemy_Double = 90 + k;
      return go;
    });
  // A scene with just the logo and the panel, pointed at the stub templates by name instead of the
  // game's fighters.
  SceneManager::Register("TestTuning", [] {
    scenes::RegisterAll();
    GameObject* logo = GameObject::Create("Logo");
    logo->AddComponent<LogoSc>();
    auto* panel = logo->AddComponent<HelpSc>();
    panel->Pl_O = "StubPlayer";
    panel->En_O = {"StubEnemy1", "StubEnemy2", "StubEnemy3", "StubEnemy4", "StubEnemy5"};
  });
  Launch();
  PublicValeSc& v = *State();
  // Launching alone must not fill the tables; the flag turns 1 when the scene with the panel has
  // run.
  EXPECT_EQ(v.FirstTime, 0);
  SceneManager::LoadScene("TestTuning");
  h->Step(2);
  EXPECT_EQ(v.FirstTime, 1);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    float k = static_cast<float>(i + 1);
    // There is one player template, so each stage gets the same player values, while the enemy
    // values follow the stage's own rival.
    EXPECT_EQ(v.PlayerHP[i], 640);
    EXPECT_EQ(v.PlayerIconValue[i], 80);
    EXPECT_EQ(v.PlayerAttackPower[i], 120);
    EXPECT_EQ(v.PlayerCriticalAdd[i], 15);
    // The stubs set nothing for turn speeds, attack limit or PiyoDamage, so these are the same for
    // all five stages.
    EXPECT_EQ(v.PlayerTurnSpeed[i], 1);
    EXPECT_EQ(v.limitAttackPow[i], 10);
    EXPECT_EQ(v.PiyoDamage[i], 200);
    EXPECT_EQ(v.EnemyHP[i], 100 * k);
    EXPECT_EQ(v.EnemyIconValue[i], 10 * k);
    EXPECT_EQ(v.EnemyAttackPower[i], 20 * k);
    EXPECT_EQ(v.EnemyCriticalAdd[i], k);
    EXPECT_EQ(v.EnemyAttackValue[i], 30 + k);
    EXPECT_EQ(v.EnemyEscape[i], 40 + k);
    EXPECT_EQ(v.EnemyReverse[i], 50 + k);
    EXPECT_EQ(v.EnemyMissReverse[i], 60 + k);
    EXPECT_EQ(v.EnemyFake[i], 70 + k);
    EXPECT_EQ(v.EnemyCritical[i], 80 + k);
    EXPECT_EQ(v.EnemyDubble[i], 90 + k);
    EXPECT_EQ(v.EnemyTurnSpeed[i], 1);
  }
  EXPECT_EQ(GameObject::Find("StubPlayer"), nullptr) << "the copies are removed";
  EXPECT_EQ(GameObject::Find("StubEnemy"), nullptr);

  // Differs from the template's 640, so a second filling would overwrite it and be noticed.
  v.PlayerHP[2] = 777;
  SceneManager::LoadScene("TestTuning");
  h->Step(2);
  EXPECT_EQ(v.PlayerHP[2], 777) << "a later visit keeps the edited values";
  EXPECT_EQ(v.FirstTime, 1);
}

TEST_F(TuningPanel, TheLogoSceneFillsTheTablesFromTheGamesFighters) {
  OpenLogoScene();
  const FighterTuning& t = FighterTuning::Get();
  PublicValeSc& v = *State();
  EXPECT_EQ(v.FirstTime, 1);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(v.PlayerHP[i], t.heroine.Player_HP);
    EXPECT_EQ(v.EnemyHP[i], t.rivals[i].Enemy_MAX_HP);
    EXPECT_EQ(v.EnemyEscape[i], t.rivals[i].Enemy_Escape);
  }
  // The label shows whole hit points, hence the cast before the text is made.
  EXPECT_EQ(Label(0), std::to_string(static_cast<int>(t.heroine.Player_HP)));
  EXPECT_EQ(Label(4), "1");
  EXPECT_EQ(Label(16), "OFF");
}

}  // namespace
