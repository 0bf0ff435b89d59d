/*
 * Runs the sound, fade and particle components inside an engine harness that advances time frame
 * by frame, at 60 frames per second. Sound is checked through the silent audio recorder, which
 * lists what was played and on which source. Fades and effects are checked by stepping to just
 * before and just after the moment they should end. Scene registration has to come first, because
 * the tests create their objects by name.
 */
#include <gtest/gtest.h>

#include "core/AudioControllor.h"
#include "core/FadeControllor.h"
#include "core/ParticlControllor.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/testing/Harness.h"
#include "scenes/Scenes.h"

using namespace engine;

namespace {

// Each test gets its own harness, built before SetUp registers the scenes.
struct Services : ::testing::Test {
  engine::testing::Harness h;
  void SetUp() override { scenes::RegisterAll(); }
};

// Builds an object with four sources, one for music and three for effects. With wake false the
// object is deactivated before the controller is added, since adding it to an active object would
// run its creation step at once.
AudioControllor* MakeAudio(bool wake) {
  GameObject* go = GameObject::Create("Audio");
  if (!wake) go->SetActive(false);
  for (int i = 0; i < 4; ++i) go->AddComponent<AudioSource>();
  auto* a = go->AddComponent<AudioControllor>();
  for (int i = 0; i < 4; ++i) a->SE_Clip.push_back(AudioClip::CreateSilent("se" + std::to_string(i), 0.2f));
  a->BGM_Clip.push_back(AudioClip::CreateSilent("music", 5));
  return a;
}

std::vector<int> EffectSources() {
  std::vector<int> out;
  // Music is recorded as another kind of event, so this filter leaves only the effects, in playing
  // order.
  for (auto& e : Audio::recorder()->plays())
    if (e.kind == AudioEvent::Kind::PlayOneShot) out.push_back(e.sourceIndex);
  return out;
}

TEST_F(Services, EffectsRotateOverSourcesOneToThreeAndMusicStaysOnZero) {
  Audio::UseSilent();
  AudioControllor* a = MakeAudio(true);
  a->SetBGM(0, true);
  for (int i = 0; i < 4; ++i) a->SetSE(i);
  EXPECT_EQ(EffectSources(), (std::vector<int>{1, 2, 3, 1}));
  auto plays = Audio::recorder()->plays();
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays.front().sourceIndex, 0);
  EXPECT_TRUE(plays.front().loop);
  a->SetBattleSE(0);  // an empty slot plays nothing and keeps the rotation
  a->BattleSE_Clip[1] = AudioClip::CreateSilent("slap", 0.1f);
  a->SetBattleSE(1);
  // The fourth effect used source 1, so the next is 2. Had the empty slot advanced the rotation,
  // it would be 3.
  EXPECT_EQ(EffectSources().back(), 2);
}

TEST_F(Services, SetSEBeforeTheCreationStepStillPlaysOnSourceOne) {
  Audio::UseSilent();
  AudioControllor* a = MakeAudio(false);  // inactive: its creation step has not run
  a->SetSE(0);
  EXPECT_EQ(EffectSources(), (std::vector<int>{1}));
}

TEST_F(Services, FadeEndsOnlyAfterItsAnimationRanPastItsEnd) {
  GameObject* fadeObject = Instantiate("FadeScreen");
  auto* fade = fadeObject->GetComponent<FadeControllor>();
  ASSERT_NE(fade, nullptr);
  fade->SetFade(FadeControllor::kFadeOut);
  EXPECT_FALSE(fade->GetFadeEnd());
  // One second at speed 4 is 0.25 s, or 15 frames. Standing exactly on the end does not count as
  // finished; one more frame is needed.
  h.Step(15);  // a one-second clip at speed 4 takes 15 frames
  EXPECT_FALSE(fade->GetFadeEnd());
  h.Step();
  EXPECT_TRUE(fade->GetFadeEnd());
  // Starting another fade must clear the finished state of the previous one.
  fade->SetFade(FadeControllor::kFadeIn);
  EXPECT_FALSE(fade->GetFadeEnd());
}

TEST_F(Services, BurstSpriteFadesOutIn15FramesAndIsGoneAfter0_6Seconds) {
  GameObject* burst = Instantiate("Particle_Burst");
  // The Ref turns false once the object is destroyed, so it can be tested after the raw pointer is
  // no longer usable.
  Ref<GameObject> ref(burst);
  auto* fs = burst->GetComponent<FadeSc>();
  h.Step(14);
  EXPECT_GT(fs->spr->color.a, 0.0f);
  h.Step();
  EXPECT_EQ(fs->spr->color.a, 0.0f);
  // The scale starts at 1 and grows by 60 in each of the 15 frames, giving 901.
  EXPECT_FLOAT_EQ(burst->transform()->localScale.x, 1 + 15 * 60);
  h.Step(20);  // 35 frames: 0.583 s
  EXPECT_TRUE(ref);
  // 0.6 s is 36 frames; going from 35 to 37 avoids depending on rounding at the exact boundary.
  h.Step(2);
  EXPECT_FALSE(ref);
}

TEST_F(Services, ParticleCopiesRemoveThemselvesAfterTheirDuration) {
  GameObject* go = Instantiate("ParticleControllor");
  go->GetComponent<ParticlControllor>()->SetParticle(0);
  ASSERT_NE(GameObject::Find("Particle_Hit"), nullptr);
  h.Step(60);
  EXPECT_EQ(GameObject::Find("Particle_Hit"), nullptr);
  // An unknown slot is reported in the log instead of creating a copy.
  go->GetComponent<ParticlControllor>()->SetParticle(99);
  EXPECT_TRUE(h.HasLog("no particle effect 99"));
}

TEST_F(Services, EachEffectCopyLivesItsWholeLifetimeThenGoes) {
  // The spark effects go after their particle system's duration; the burst sprite has no
  // particle system and goes by itself after 0.6 seconds.
  struct Case {
    int slot;
    const char* name;
    float seconds;
  } cases[] = {{0, "Particle_Hit", 0.5f},
               {1, "Particle_Critical", 0.85f},
               {2, "Particle_Stun", 1.25f},
               {3, "Particle_Burst", 0.6f}};
  auto* particles = Instantiate("ParticleControllor")->GetComponent<ParticlControllor>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    particles->SetParticle(c.slot);
    Ref<GameObject> copy(GameObject::Find(c.name));
    ASSERT_TRUE(copy);
    // The checks leave two frames of room on either side. For 0.5 s that is 30 frames: the copy
    // must exist after 28 and be gone after 32.
    int frames = static_cast<int>(c.seconds * 60);
    h.Step(frames - 2);
    EXPECT_TRUE(copy) << "still there " << frames - 2 << " frames later";
    h.Step(4);
    EXPECT_FALSE(copy) << "gone " << frames + 2 << " frames later";
  }
}

}  // namespace
