// Hit-stop and screen shake: a slap holds both fighters' poses for exactly its frames and lets
// each go on at its own speed; a shake moves the camera and leaves it exactly where it was;
// neither touches the duel's random numbers.
#include <gtest/gtest.h>

#include "battle/MotionFeel.h"
#include "engine/core/Camera.h"
#include "engine/core/Random.h"
#include "engine/testing/Harness.h"

namespace {

// Two fighters with looping clips and a camera with a shake, as a battle scene has them.
struct Feel : ::testing::Test {
  engine::testing::Harness h;
  engine::Animator* heroine = nullptr;
  engine::Animator* rival = nullptr;
  MotionFeel* rivalFeel = nullptr;
  CameraShake* shake = nullptr;

  void SetUp() override {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "Idle";
    clip->length = 10;
    clip->loop = true;
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "FeelTest";
    controller->layers.push_back({"Base", "Idle", {{"Idle", clip, 1}}});
    auto fighter = [&](const char* name, float speed, MotionFeel** feel) {
      engine::GameObject* go = engine::GameObject::Create(name);
      auto* a = go->AddComponent<engine::Animator>();
      a->controller = controller;
      a->speed = speed;
      MotionFeel* f = go->AddComponent<MotionFeel>();
      if (feel) *feel = f;
      return a;
    };
    heroine = fighter("Heroine", 1, nullptr);
    rival = fighter("Rival", 1.35f, &rivalFeel);
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<engine::Camera>();
    cam->transform()->localPosition = {0, 0, -10};
    shake = cam->AddComponent<CameraShake>();
    h.Step();
  }
  static float Time(engine::Animator* a) { return a->GetCurrentAnimatorStateInfo().normalizedTime; }
};

TEST_F(Feel, AHitStopHoldsBothFightersForItsFramesThenEachGoesOnAtItsOwnSpeed) {
  // Sent as the rival's clip sends it: the operation by name with its argument as text.
  ASSERT_TRUE(rivalFeel->ReceiveMessage("HitStop", "4"));
  float heroineAt = Time(heroine), rivalAt = Time(rival);
  for (int frame = 0; frame < 4; ++frame) {
    h.Step();
    EXPECT_FLOAT_EQ(Time(heroine), heroineAt) << "frame " << frame;
    EXPECT_FLOAT_EQ(Time(rival), rivalAt) << "frame " << frame;
  }
  h.Step();
  EXPECT_FLOAT_EQ(heroine->speed, 1);
  EXPECT_FLOAT_EQ(rival->speed, 1.35f);
  EXPECT_GT(Time(heroine), heroineAt);
  EXPECT_NEAR(Time(rival) - rivalAt, 1.35f * (Time(heroine) - heroineAt), 1e-5f);
}

TEST_F(Feel, AHitStopDuringAHitStopExtendsItWithoutLosingTheSpeed) {
  rivalFeel->HitStop(3);
  h.Step(2);
  rivalFeel->HitStop(5);  // a second slap lands while the first still holds
  h.Step(5);
  EXPECT_FLOAT_EQ(rival->speed, 0);
  h.Step();
  EXPECT_FLOAT_EQ(rival->speed, 1.35f) << "the held speed (0) must not become the fighter's speed";
  EXPECT_FLOAT_EQ(heroine->speed, 1);
}

TEST_F(Feel, AShakeMovesTheCameraAndLeavesItExactlyAtRest) {
  const engine::Vector3 rest = shake->transform()->localPosition;
  ASSERT_TRUE(rivalFeel->ReceiveMessage("ScreenShake", "30"));
  float furthest = 0;
  for (int frame = 0; frame < CameraShake::kFrames; ++frame) {
    h.Step();
    engine::Vector3 p = shake->transform()->localPosition;
    furthest = std::max(furthest, std::hypot(p.x - rest.x, p.y - rest.y));
    EXPECT_LE(std::hypot(p.x - rest.x, p.y - rest.y), 30 * 1.5f);
    EXPECT_FLOAT_EQ(p.z, rest.z);
  }
  EXPECT_GT(furthest, 10);
  EXPECT_FALSE(shake->shaking());
  EXPECT_EQ(shake->transform()->localPosition.x, rest.x);
  EXPECT_EQ(shake->transform()->localPosition.y, rest.y);
}

TEST_F(Feel, ShakesAndHitStopsDrawNoRandomNumbers) {
  engine::Random::InitState(7);
  float expected = engine::Random::value();
  engine::Random::InitState(7);
  MotionFeel::ScreenShake(40);
  rivalFeel->HitStop(6);
  h.Step(CameraShake::kFrames + 2);
  EXPECT_EQ(engine::Random::value(), expected);
}

}  // namespace
