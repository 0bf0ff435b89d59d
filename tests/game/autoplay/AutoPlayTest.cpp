// The bot outside the duel: which controls it presses in the story, title and loading scenes.
#include <gtest/gtest.h>

#include <map>

#include "autoplay/AutoPlay.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/testing/Harness.h"
#include "scenes/Build.h"
#include "scenes/Scenes.h"

namespace {

struct Control {
  const char* name;
  const char* tag;
  engine::Vector2 at;
};

// Counts the presses of the primary pointer.
class PressCounter : public engine::Component {
 public:
  int presses = 0;
  void Update() override { presses += engine::Input::GetMouseButtonDown(0); }
};

TEST(AutoPlayOutsideTheDuel, PressesWhatAPlayerWouldAndNeverTheWayOut) {
  struct Case {
    const char* scene;
    std::vector<Control> controls;
    const char* pressed;  // the control the bot must press (null: none of them)
  } cases[] = {
      {"TitleScene", {{"StartButton", "Start_BTN", {0, -200}}, {"StoreButton", "Store_BTN", {0, -400}}}, "StartButton"},
      {"DemoMainContinue",
       {{"ContinueButton", "Continue_BTN", {-250, -600}}, {"GiveUpButton", "End_BTN", {250, -600}}},
       "ContinueButton"},
      {"DemoMainTeaBreak", {{"EndButton", "End_BTN", {0, -600}}}, "EndButton"},
      // While the script is typed the exit button sits where the bot would tap first.
      {"DemoMain", {{"ExitButton", "Untagged", {0, 200}}}, nullptr},
      {"Loading", {{"SkipButton", "Untagged", {-250, -300}}, {"WatchButton", "Untagged", {250, -300}}}, "WatchButton"},
  };
  scenes::RegisterAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    engine::testing::Harness h;
    AutoPlay::Enabled = true;
    std::map<std::string, int> clicks;
    PressCounter* counter = nullptr;
    engine::SceneManager::Register(c.scene, [&] {
      scenes::MakeCamera();
      engine::GameObject* canvas = scenes::MakeCanvas("Canvas");
      for (const Control& k : c.controls) {
        engine::Button* b = scenes::MakeButton(canvas->transform(), k.name, k.tag, k.name, k.at, {300, 150});
        b->onClick.Connect([&clicks, name = std::string(k.name)] { ++clicks[name]; });
      }
      counter = engine::GameObject::Create("Counter")->AddComponent<PressCounter>();
    });
    h.Load(c.scene);
    h.Step(600);
    AutoPlay::Enabled = false;
    ASSERT_TRUE(engine::FindObjectOfType<AutoPlay>());
    for (const Control& k : c.controls) {
      bool wanted = c.pressed && std::string(k.name) == c.pressed;
      EXPECT_EQ(clicks[k.name] > 0, wanted) << k.name << " pressed " << clicks[k.name] << " times";
    }
    EXPECT_GT(counter->presses, 0);
  }
}

}  // namespace
