/*
 * Checks input scripts in two stages: the text is parsed into steps, then a player carries the
 * steps out frame by frame. The parser tests look at step fields, line numbers in errors and the
 * limits of frame counts. The play tests run the player against a harness engine, where a logging
 * component notes what the game itself sees of the pointer. Their expected frame numbers rest on
 * the player acting before each engine step.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/InputScript.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

TEST(InputScriptParse, AcceptsEveryStepAndRejectsBadLines) {
  std::string error;
  auto steps = velmora::ParseInputScript(
      "wait 3\nwait-scene TitleScene\nwait-object Start_BTN # comment\n\ndown 1 2\nmove -3.5 4\nup\n"
      "tap Start_BTN\nswipe 0 0 100 -50 6\nkey escape\nwait-gone HelpPanel\n",
      error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 10u) << "blank lines and comments are no steps";
  EXPECT_EQ((*steps)[8].kind, velmora::InputStep::Kind::Key);
  EXPECT_EQ((*steps)[9].kind, velmora::InputStep::Kind::WaitGone);
  EXPECT_EQ((*steps)[9].name, "HelpPanel");
  EXPECT_EQ((*steps)[2].name, "Start_BTN");
  EXPECT_EQ((*steps)[4].x1, -3.5f);
  EXPECT_EQ((*steps)[7].frames, 6);
  EXPECT_EQ((*steps)[7].line, 9);
  // Covers unknown words, missing, surplus and non-numeric arguments, a negative wait, a swipe of
  // no frames and an unknown key.
  const char* bad[] = {"jump 1", "wait",     "wait -1", "down 1", "swipe 0 0 1 1 0", "tap",
                       "up now", "move a b", "key",     "key q",  "wait-gone",       "wait-gone A B"};
  for (const char* line : bad) {
    // The good first line makes sure the error carries the real line number and not a constant 1.
    EXPECT_FALSE(velmora::ParseInputScript(std::string("wait 1\n") + line, error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

// Counts are clamped, not wrapped or refused: 2147483648 is read as 2147483647, while 2147483646
// stays as it is, which shows the clamp starts at the limit itself.
TEST(InputScriptParse, FrameCountsBeyondTheLargestIntAreReadAsTheLargest) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    const char* line;
    int frames;
  } cases[] = {{"wait 2147483647", kMax},
               {"wait 2147483648", kMax},
               {"wait 99999999999999999999999", kMax},
               {"swipe 0 0 1 1 2147483647", kMax},
               {"swipe 0 0 1 1 99999999999999999999999", kMax},
               {"wait 2147483646", kMax - 1}};
  for (const Case& c : cases) {
    std::string error;
    auto steps = velmora::ParseInputScript(c.line, error);
    ASSERT_TRUE(steps) << c.line << ": " << error;
    ASSERT_EQ(steps->size(), 1u);
    EXPECT_EQ(steps->front().frames, c.frames) << c.line;
  }
  std::string error;
  // Clamping is for large positive counts only; a negative one is refused however long it is, and
  // so is a number with text behind it.
  for (const char* line : {"wait -99999999999999999999999", "swipe 0 0 1 1 -2147483649", "wait 12x"})
    EXPECT_FALSE(velmora::ParseInputScript(line, error)) << line;
}

// Records pointer events with the frame they were seen in, in world units.
struct PointerLog : Component {
  std::vector<std::string> events;
  void Update() override {
    std::string f = std::to_string(Time::frameCount);
    Vector3 p = Camera::MainScreenToWorld(Input::mousePosition());
    auto at = [&] {
      // Rounding hides the small float errors of the screen-to-world conversion, so -49.9999 is
      // logged as -50.
      return "@" + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
             std::to_string(static_cast<int>(std::lround(p.y)));
    };
    // At most one entry a frame. The press is tested before the hold, so the frame in which the
    // button goes down is logged as "down" only.
    if (Input::GetMouseButtonDown(0))
      events.push_back(f + " down" + at());
    else if (Input::GetMouseButtonUp(0))
      events.push_back(f + " up" + at());
    else if (Input::GetMouseButton(0))
      events.push_back(f + " held" + at());
  }
};

// BeforeFrame has to come before Step, so that the input it sets is seen by Update in the same
// frame.
void Play(engine::testing::Harness& h, velmora::InputPlayer& player, int frames) {
  for (int i = 0; i < frames; ++i) {
    player.BeforeFrame();
    h.Step();
  }
}

TEST(InputScriptPlay, TapPressesOnTheObjectAndSwipeMovesInEqualSteps) {
  engine::testing::Harness h;
  auto* log = GameObject::Create("log")->AddComponent<PointerLog>();
  std::string error;
  auto steps = velmora::ParseInputScript("wait-object Button\ntap Button\nswipe -100 0 100 0 4\n", error);
  ASSERT_TRUE(steps);
  velmora::InputPlayer player(std::move(*steps));
  Play(h, player, 3);
  EXPECT_TRUE(log->events.empty()) << "waits for the button to appear";
  GameObject* b = GameObject::Create("Button");
  b->transform()->localPosition = {200, -300, 0};
  // The wait ends and the tap presses in the same frame, 4. The tap takes two frames; the swipe
  // presses at its start in frame 6, moves 200 / 4 = 50 units in each of the next four and lets go
  // in frame 11. That is eight frames, and the ninth lets the player finish.
  Play(h, player, 9);
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(log->events, (std::vector<std::string>{"4 down@200,-300", "5 up@200,-300", "6 down@-100,0", "7 held@-50,0",
                                                   "8 held@0,0", "9 held@50,0", "10 held@100,0", "11 up@100,0"}));
}

TEST(InputScriptPlay, WaitGoneHoldsTheNextStepsUntilTheObjectIsHiddenOrDestroyed) {
  engine::testing::Harness h;
  auto* log = GameObject::Create("log")->AddComponent<PointerLog>();
  GameObject* panel = GameObject::Create("Panel");
  std::string error;
  auto steps = velmora::ParseInputScript("wait-gone Panel\ndown 10 20\nup\nwait-gone Panel\n", error);
  ASSERT_TRUE(steps) << error;
  velmora::InputPlayer player(std::move(*steps));
  Play(h, player, 3);
  EXPECT_TRUE(log->events.empty()) << "the panel is still there";
  panel->SetActive(false);
  // Exactly enough for the press and the release. The last wait-gone must not get a frame while
  // the panel is hidden, or it would be fulfilled before the panel is shown again.
  Play(h, player, 2);
  EXPECT_EQ(log->events.size(), 2u) << "hidden counts as gone";
  panel->SetActive(true);
  Play(h, player, 3);
  EXPECT_FALSE(player.finished());
  Destroy(panel);
  Play(h, player, 2);
  EXPECT_TRUE(player.finished());
}

TEST(InputScriptPlay, AStepOfTheLargestFrameCountKeepsRunning) {
  engine::testing::Harness h;
  auto* log = GameObject::Create("log")->AddComponent<PointerLog>();
  std::string error;
  // With a count at the limit of int, adding even one frame to it would overflow, and the step
  // could seem to be over at once.
  for (const char* script : {"swipe -100 0 100 0 2147483647\n", "wait 2147483647\ndown 0 0\n"}) {
    SCOPED_TRACE(script);
    // Both scripts share one log, so entries of the swipe must not count for the wait.
    log->events.clear();
    auto steps = velmora::ParseInputScript(script, error);
    ASSERT_TRUE(steps);
    velmora::InputPlayer player(std::move(*steps));
    Play(h, player, 5);
    EXPECT_FALSE(player.finished());
    ASSERT_NE(player.current(), nullptr);
    EXPECT_EQ(player.current()->line, 1) << "the first step is still running";
    bool swipe = player.current()->kind == velmora::InputStep::Kind::Swipe;
    // Five frames of the swipe are one press and four holds.
    EXPECT_EQ(log->events.size(), swipe ? 5u : 0u) << "a swipe presses and holds, a wait touches nothing";
    if (swipe) {
      ASSERT_FALSE(log->events.empty());
      EXPECT_NE(log->events.front().find("down@-100,0"), std::string::npos);
    }
    // The swipe is cut off with the button down; it is let go before the next script, which
    // expects no pointer events.
    h.Release();
    h.Step();
  }
}

}  // namespace
