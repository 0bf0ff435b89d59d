/*
 * Checks animation playback and the loading of animation files. The playback tests put an
 * animator, a message recorder and a child object on one fighter, start a state, step the harness
 * and then read the state's time, the moved properties and the recorded calls. The library tests
 * write small JSON files to a temporary folder and look clips and controllers up by name, which
 * shows how names are resolved across files and when a file is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animation.h"
#include "engine/platform/Application.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// A controller with a one-second "Hit" (no loop, moves x from 0 to 100, calls SetSE(3) at 0.5 s),
// a looping half-second "Idle" on layer 0 and a "Face" state on layer 1.
std::shared_ptr<AnimatorController> MakeController() {
  // "Hit" and "Idle" share layer 0, so starting one replaces the other, while "Face" runs on its
  // own layer. The "Spark" path names a child of the animated object.
  auto j = nlohmann::json::parse(R"({
    "name": "TestFighter",
    "layers": [
      {"name": "Base", "default": "Idle", "states": [
        {"name": "Idle", "clip": {"name": "Idle", "length": 0.5, "loop": true,
                                   "events": [{"time": 0.25, "function": "Beat"}]}},
        {"name": "Hit", "clip": {"name": "Hit", "length": 1.0,
          "tracks": [{"property": "position.x", "keys": [[0, 0], [1, 100]]},
                     {"path": "Spark", "property": "active", "keys": [[0, false], [0.5, true]]}],
          "events": [{"time": 0.5, "function": "SetSE", "argument": 3}]}}]},
      {"name": "Face", "default": "Smile", "states": [
        {"name": "Smile", "clip": {"name": "Smile", "length": 1.0}},
        {"name": "Cry", "clip": {"name": "Cry", "length": 2.0}}]}
    ]})");
  return AnimatorController::FromJson(j);
}

// Records the clip events in the order they arrive. The numeric argument 3 in the JSON reaches the
// handler as text, giving "SetSE(3)".
struct Sounds : Component {
  std::vector<std::string> calls;
  void Awake() override {
    RegisterMessage("SetSE", [this](const std::string& arg) { calls.push_back("SetSE(" + arg + ")"); });
    RegisterMessage("Beat", [this](const std::string&) { calls.push_back("Beat"); });
  }
};

struct AnimatorFixture : ::testing::Test {
  engine::testing::Harness h;
  Animator* anim = nullptr;
  Sounds* sounds = nullptr;
  GameObject* spark = nullptr;
  void SetUp() override {
    GameObject* go = GameObject::Create("fighter");
    // The child's name must match the track's path "Spark", or the "active" keys have no object to
    // switch.
    spark = GameObject::Create("Spark", go->transform());
    sounds = go->AddComponent<Sounds>();
    anim = go->AddComponent<Animator>();
    anim->controller = MakeController();
  }
};

TEST_F(AnimatorFixture, NonLoopingTimeGrowsPastOneAndHoldsTheLastFrame) {
  anim->Play("Hit", 0, 0);
  // The harness steps 60 frames a second: 30 frames are 0.5 s, half of the one-second clip, so x
  // is halfway from 0 to 100 and Spark's key at 0.5 has just been reached.
  h.Step(30);
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
  EXPECT_NEAR(anim->transform()->localPosition.x, 50, 0.01);
  EXPECT_TRUE(spark->activeSelf());
  h.Step(60);
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4) << "no clamp at 1";
  EXPECT_NEAR(anim->transform()->localPosition.x, 100, 0.01) << "holds its last frame";
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Hit"));
}

TEST_F(AnimatorFixture, PlayWithoutTimeKeepsARunningStateAndPlayWithTimeJumps) {
  anim->Play("Hit", 0, 0);
  h.Step(30);
  anim->Play("Hit");  // already playing: stays where it is
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
  // An explicit time moves even a state that is already playing, unlike the call without one.
  anim->Play("Hit", 0, 0.9f);
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.9f, 1e-4);
  anim->Play("Idle");  // another state starts from 0
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
  anim->Play("Cry");  // found on layer 1 when no layer is named
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(1).IsName("Cry"));
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorFixture, SpeedZeroFreezesAndUnknownStateChangesNothing) {
  anim->Play("Hit", 0, 0.25f);
  anim->speed = 0;
  h.Step(10);
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-6);
  anim->Play("NoSuchState");
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Hit"));
  EXPECT_TRUE(h.HasLog("\"NoSuchState\" could not be found"));
  // Speed scales the clip time: 15 frames are 0.25 s, doubled to 0.5, which added to the frozen
  // 0.25 gives 0.75.
  anim->speed = 2;
  h.Step(15);
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f, 1e-4);
}

TEST_F(AnimatorFixture, EventsFireOncePerPassAndEachLoop) {
  anim->Play("Hit", 0, 0);
  // Two seconds run well past the end of "Hit", so a second "SetSE(3)" would show the event firing
  // again while the last frame is held.
  h.Step(120);
  EXPECT_EQ(sounds->calls, (std::vector<std::string>{"SetSE(3)"}));
  sounds->calls.clear();
  anim->Play("Idle", 0, 0);
  // The event at 0.25 s of each half-second loop falls at 0.25 s and 0.75 s.
  h.Step(60);  // one second = two loops of half a second
  EXPECT_EQ(sounds->calls, (std::vector<std::string>{"Beat", "Beat"}));
}

TEST(AnimationLibrary, ReadsClipsAndControllersFromAFolder) {
  engine::testing::Harness h;
  engine::testing::TempDir dir;
  std::ofstream(dir.path() + "/a.json") << R"({"clips": [{"name": "LibFade", "length": 0.5}]})";
  std::ofstream(dir.path() + "/b.json")
      << R"({"controllers": [{"name": "LibCtl", "layers": [{"states": [{"name": "Fade", "clip": "LibFade"}]}]}]})";
  // A file that cannot be parsed is logged and must not stop the others from loading.
  std::ofstream(dir.path() + "/broken.json") << "{not json";
  AnimationLibrary::LoadDirectory(dir.path());
  auto ctl = AnimationLibrary::Controller("LibCtl");
  ASSERT_NE(ctl, nullptr);
  ASSERT_EQ(ctl->layers.size(), 1u);
  EXPECT_EQ(ctl->layers[0].states[0].clip->length, 0.5f);
  // The layer names no default, so its first state is taken.
  EXPECT_EQ(ctl->layers[0].defaultState, "Fade");
  EXPECT_TRUE(h.HasLog("broken.json is not a JSON object"));
}

TEST(AnimationLibrary, TheGamesFilesAreReadAsTheirNamesAreAskedForTheSmallestFirst) {
  engine::testing::Harness h;
  engine::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() + "/anim");
  // The asset path is shared by the whole process, so it is put back at the end for later tests.
  const std::string saved = engine::Application::assetPath();
  engine::Application::SetAssetPath(dir.path());
  // Three files by size: a tiny one, a middle one whose controller names a clip of the big one.
  std::ofstream(dir.path() + "/anim/c_tiny.json") << R"({"clips": [{"name": "Tiny", "length": 0.25}]})";
  std::ofstream(dir.path() + "/anim/b_middle.json")
      << R"({"controllers": [{"name": "MiddleCtl", "layers": [{"states": [{"name": "S", "clip": "Big"}]}]}]})"
      << std::string(1000, ' ');
  // The trailing spaces only set the file sizes. The names sort in the opposite order, so reading
  // alphabetically would load the big file first and fail the length check below.
  std::ofstream(dir.path() + "/anim/a_big.json")
      << R"({"clips": [{"name": "Big", "length": 2}]})" << std::string(4000, ' ');
  auto tiny = AnimationLibrary::Clip("Tiny");
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(tiny->length, 0.25f);
  // Only the tiny file has been read: the big one, rewritten now, is read as it is now.
  std::ofstream(dir.path() + "/anim/a_big.json")
      << R"({"clips": [{"name": "Big", "length": 3}, {"name": "Later", "length": 1}]})" << std::string(4000, ' ');
  // Resolving the controller's clip "Big" forces the big file to be read now. A length of 2 would
  // mean it had been read before the rewrite.
  auto ctl = AnimationLibrary::Controller("MiddleCtl");
  ASSERT_NE(ctl, nullptr);
  EXPECT_EQ(ctl->layers[0].states[0].clip->length, 3.0f) << "the clip of a file not read yet, read on demand";
  EXPECT_NE(AnimationLibrary::Clip("Later"), nullptr);
  EXPECT_EQ(AnimationLibrary::Clip("Nowhere"), nullptr);
  EXPECT_TRUE(h.HasLog("no animation clip named \"Nowhere\""));
  engine::Application::SetAssetPath(saved);
}

}  // namespace
