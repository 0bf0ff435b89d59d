// The HUD pieces: icon rows, the rolling score, the rival's face overlays and the fighters'
// animation-event receiver.
#include "BattleFixture.h"
#include "core/AudioControllor.h"
#include "engine/audio/Audio.h"
#include "engine/ui/GlyphCache.h"
#include "engine/ui/Text.h"

namespace {

using battle_test::BattleFixture;

struct Hud : BattleFixture {
  ConsoleSc* Console() { return battle->ECon.get(); }
  std::string IconState(int i) {
    auto* a = Console()->HpIcon[static_cast<size_t>(i)]->GetComponent<engine::Animator>();
    return a->GetCurrentAnimatorStateInfo(0).name +
           (Console()->HpIcon[static_cast<size_t>(i)]->activeSelf() ? "" : " hidden");
  }
};

TEST_F(Hud, IconRowsCountOneIconPerShareOfHitPoints) {
  struct Case {
    float perIcon, hp;
    int icons;
  } cases[] = {{100, 500, 5}, {100, 101, 2}, {100, 100, 1}, {150, 1500, 10}};
  for (const Case& c : cases) {
    Console()->Icon_Init(c.perIcon, c.hp);
    EXPECT_EQ(Console()->IconCount, c.icons) << c.hp;
    EXPECT_TRUE(h->HasLog("111111111111" + FormatFloat(c.perIcon) + " fenge " + FormatFloat(c.hp)));
  }
  Console()->status = 0;
  Console()->Icon_Init(100, 0);
  EXPECT_EQ(Console()->status, 0);
}

TEST_F(Hud, IconsAppearOneEveryFourFramesAndWiltFromTheTop) {
  ConsoleSc* c = Console();
  c->Icon_Init(100, 500);
  std::vector<int> shownAfter;
  for (int frame = 0; frame < 20 && c->status == 1; ++frame) {
    h->Step();
    int shown = 0;
    for (auto& icon : c->HpIcon) shown += icon->activeSelf();
    shownAfter.push_back(shown);
  }
  EXPECT_EQ(shownAfter, (std::vector<int>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5}));
  EXPECT_EQ(c->status, 0);
  EXPECT_EQ(IconState(5), "flower_start hidden");

  c->Icon_Change(300);  // 3 icons stand, the two above wilt
  EXPECT_EQ(c->IconCount, 3);
  EXPECT_EQ(IconState(2), "flower_start");
  EXPECT_EQ(IconState(3), "flower_end");
  EXPECT_EQ(IconState(4), "flower_end");
  c->Icon_Change(250);  // the same count: nothing happens
  EXPECT_EQ(IconState(2), "flower_start");
  c->Icon_Change(450);  // more hit points raise the count without new icons
  EXPECT_EQ(c->IconCount, 5);
  EXPECT_EQ(IconState(3), "flower_end");
  c->Icon_Change(1);  // before the finishing blow: exactly one icon is left
  EXPECT_EQ(c->IconCount, 1);
  EXPECT_EQ(IconState(0), "flower_start");
  EXPECT_EQ(IconState(1), "flower_end");
  c->Icon_Change(0);  // every icon wilts, the count stays
  EXPECT_EQ(IconState(0), "flower_end");
  EXPECT_EQ(c->IconCount, 1);
}

TEST_F(Hud, ScoreDigitsStayBlankBeforeTheFirstAndOnlyChangedColumnsRoll) {
  ScoreControllor* score = battle->scr.get();
  auto digits = [&] {
    std::vector<int> d;
    for (auto& col : score->ScoreD) d.push_back(col->x);
    return d;
  };
  h->Step(40);
  score->SetScore(0);
  EXPECT_EQ(digits(), (std::vector<int>{10, 10, 10, 10, 10, 10, 10, 0}));
  score->SetScore(12);
  EXPECT_EQ(digits(), (std::vector<int>{10, 10, 10, 10, 10, 10, 1, 2}));
  score->SetScore(120);
  h->Step(30);  // every column settles within 29 frames
  for (auto& col : score->ScoreD) ASSERT_EQ(col->status, 0);
  score->SetScore(125);
  std::vector<int> rolling;
  for (auto& col : score->ScoreD) rolling.push_back(col->status);
  EXPECT_EQ(rolling, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
  int frames = 0;
  while (score->ScoreD[7]->status == 1 && frames < 40) {
    h->Step();
    ++frames;
  }
  EXPECT_GE(frames, 19);
  EXPECT_LE(frames, 29);
  EXPECT_FLOAT_EQ(score->ScoreD[7]->pos.y, 16 * 5 * 3 + 16);
  EXPECT_FLOAT_EQ(score->ScoreD[7]->transform()->localPosition.y, 16 * 5 * 3 + 16);
}

TEST_F(Hud, ScoreDigitsAreDrawnOneGlyphPixelPerScreenPixel) {
  ScoreControllor* score = battle->scr.get();
  score->SetScore(9081726);
  h->Step(40);
  ASSERT_TRUE(h->renderer().ReadPixels());
  int glyphs = 0;
  for (auto& column : score->ScoreD) {
    auto* strip = column->gameObject()->GetComponent<engine::Text>();
    ASSERT_TRUE(strip);
    // A 16-unit font shown four times larger, on a 1080 x 1920 output.
    EXPECT_FLOAT_EQ(strip->drawnScale(), 4);
    // Every triangle the window lets through spans as many output pixels as it samples texels, in
    // both directions (a glyph cut by the window keeps its texels' scale).
    const engine::VertexHelper& mesh = strip->mesh();
    std::vector<engine::UIVertex> tris;
    mesh.GetUIVertexStream(tris);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f, u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
      for (size_t k = i; k < i + 3; ++k) {
        const engine::UIVertex& v = tris[k];
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
        u0 = std::min(u0, v.uv0.x), u1 = std::max(u1, v.uv0.x), v0 = std::min(v0, v.uv0.y), v1 = std::max(v1, v.uv0.y);
      }
      constexpr float kPage = engine::GlyphCache::kPageSize;
      EXPECT_NEAR((x1 - x0) * 4, (u1 - u0) * kPage, 0.05f);
      EXPECT_NEAR((y1 - y0) * 4, (v1 - v0) * kPage, 0.05f);
      ++glyphs;
    }
  }
  EXPECT_GE(glyphs, 2 * 7) << "the seven digits shown";
}

TEST_F(Hud, TheRivalShowsTheOverlayOfItsDamageLevel) {
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  battle->EnemyPreSetSet();  // a motion with faces, which keeps them refreshed
  ASSERT_TRUE(battle->FaceChange);
  const float max = battle->EnemyPara->Enemy_MAX_HP;
  struct Case {
    float hp;
    int shown;  // index into EnemyFace, -1 none
  } cases[] = {{max, -1}, {max * 0.75f, 0}, {max * 0.6f, 0}, {max * 0.5f, 1}, {max * 0.25f, 2}, {1, 2}};
  for (const Case& c : cases) {
    battle->EnemyHitPoint = c.hp;
    h->Step();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(battle->EnemyFace[i]->activeSelf(), i == c.shown) << c.hp << " face " << i;
  }
  // After the rush the stun and rush faces are hidden every frame while the flag stays.
  battle->EnemyCaputureSet();
  h->Step();
  ASSERT_TRUE(engine::GameObject::Find("face4_c"));
  battle->EnemyRushEndSet();
  h->Step();
  for (const char* name : {"face2_p", "face3_p", "face4_p", "face4_c"})
    EXPECT_FALSE(engine::GameObject::Find(name)) << name;
  // A motion that clears the flag leaves the overlays as they were.
  battle->EnemyPreSetSet();
  h->Step();
  battle->EnemyDamageSet();
  bool before = battle->EnemyFace[2]->activeSelf();
  battle->EnemyHitPoint = max;
  h->Step();
  EXPECT_EQ(battle->EnemyFace[2]->activeSelf(), before);
}

TEST_F(Hud, AnAnimationEventWithoutAudioLogsOnceAndDoesNothing) {
  engine::GameObject* go = engine::GameObject::Create("Loose");
  auto* ev = go->AddComponent<::AnimationEvent>();
  h->Step(2);
  EXPECT_EQ(h->CountLog("AudioContollor\u3000Missing"), 1);
  auto* recorder = engine::Audio::recorder();
  ASSERT_TRUE(recorder);
  size_t plays = recorder->plays().size();
  for (const char* op : {"SetBGMLoop", "SetBGMNoLoop", "SetSE", "SetPerticle"}) EXPECT_TRUE(go->SendMessage(op, "1"));
  EXPECT_EQ(recorder->plays().size(), plays);
  EXPECT_FALSE(ev->AdC);
  EXPECT_FALSE(ev->PtC);
  // The fighters of the battle got the scene's audio and the persistent particles.
  auto* rivalEvents = battle->EnemyObject->GetComponentInChildren<::AnimationEvent>();
  ASSERT_TRUE(rivalEvents);
  EXPECT_TRUE(rivalEvents->AdC);
  EXPECT_TRUE(rivalEvents->PtC);
  rivalEvents->SetSE(2);
  EXPECT_EQ(recorder->plays().size(), plays + 1);
}

TEST_F(Hud, TheRivalsKnockoutClipsShowTheBurstUntilItHasFadedOut) {
  for (bool finishingBlow : {false, true}) {
    SCOPED_TRACE(finishingBlow ? "lost to the finishing blow" : "knocked out");
    Open(0);
    if (finishingBlow)
      battle->EnemyTodomeDeadSet();
    else
      battle->EnemyDeadSet();
    engine::Ref<engine::GameObject> burst;
    for (int i = 0; i < 30 && !burst; ++i) {
      h->Step();
      burst = engine::GameObject::Find("Particle_Burst");
    }
    ASSERT_TRUE(burst) << "the clip fires the burst";
    auto* look = burst->GetComponent<FadeSc>();
    ASSERT_TRUE(look && look->spr);
    h->Step(10);
    ASSERT_TRUE(burst) << "the burst stays while it grows and fades";
    EXPECT_GT(look->spr->color.a, 0.0f);
    h->Step(30);
    EXPECT_FALSE(burst) << "and removes itself";
  }
}

}  // namespace
