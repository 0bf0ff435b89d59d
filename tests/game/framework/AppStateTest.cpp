/*
 * Checks how the application's pause and focus callbacks turn into game events, and how pausing
 * the game freezes time and mutes sound. VXAppState listens to the engine's callbacks and sends
 * background and foreground events over the event bus, where handlers bound by name run.
 * VornaksSystem sends its pause and live events over the same bus, and the sound component and the
 * probes here react to them. The bus, the pause flag and the time scale are process-wide, so the
 * tests lean on the fixture's reset.
 */
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "framework/SoundPauseComponents.h"
#include "framework/VXAppState.h"
#include "framework/VornaksSystem.h"

using namespace com::zorbel::vornaks;
using Layer = TEventLayer::LayerEnum;

namespace {

// Stands in for an audio source: all the pause component touches is the pitch.
struct FakeSource : engine::Component {
  float pitch = 1;
};
using FakeSoundPause = SoundPauseComponentsOf<FakeSource>;

class AppState : public FrameworkTest {};

// A focus change counts only while the application is paused. With PauseOn, FocusOff, PauseOff,
// FocusOn the loss is reported, but the pause has ended by the time focus returns, so the result
// is one background event and no foreground event.
TEST_F(AppState, FocusAndPauseCallbacksBecomeBackgroundAndForegroundEvents) {
  enum Step { PauseOn, PauseOff, FocusOn, FocusOff };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int background;
    int foreground;
  };
  const Case cases[] = {
      {"paused, then focus lost", {PauseOn, FocusOff}, 1, 0},
      {"focus back while still paused", {PauseOn, FocusOn}, 0, 1},
      {"background and back", {PauseOn, FocusOff, FocusOn}, 1, 1},
      {"focus lost while not paused", {FocusOff}, 0, 0},
      {"focus gained while not paused", {FocusOn}, 0, 0},
      {"pause alone", {PauseOn, PauseOff}, 0, 0},
      {"resumed before the focus came back", {PauseOn, FocusOff, PauseOff, FocusOn}, 1, 0},
  };
  for (const auto& c : cases) {
    // Restarts for each case, so that no pause state, binding or log line carries over. The
    // watcher must be fetched again afterwards, since the old one went with its harness.
    Start(engine::RuntimePlatform::Desktop);
    VXAppState* state = VXAppState::Instance();
    ASSERT_NE(state, nullptr);
    int background = 0, foreground = 0;
    state->BindEvent_OnGameInBackgroud([&] { ++background; }, "test->background");
    state->BindEvent_OnGameIsFocused([&] { ++foreground; }, "TarvoRec->OnGameRefocused");
    for (Step s : c.steps) {
      if (s == PauseOn || s == PauseOff)
        h().engine().BroadcastPause(s == PauseOn);
      else
        h().engine().BroadcastFocus(s == FocusOn);
    }
    EXPECT_EQ(background, c.background) << c.what;
    EXPECT_EQ(foreground, c.foreground) << c.what;
    EXPECT_EQ(h().CountLog("[VXAppState]应用切入到了后台"), c.background) << c.what;
    EXPECT_EQ(h().CountLog("[VXAppState]应用回到了前台"), c.foreground) << c.what;
  }
}

// Handlers run in the order in which their names were first bound. Binding "a" again swaps its
// function but keeps it ahead of "b", and a null function adds no entry.
TEST_F(AppState, BindingByNameReplacesAndUnbindingRemovesFromBothMaps) {
  VXAppState* state = VXAppState::Instance();
  std::vector<std::string> ran;
  state->BindEvent_OnGameIsFocused([&] { ran.push_back("first"); }, "a");
  state->BindEvent_OnGameIsFocused([&] { ran.push_back("b"); }, "b");
  state->BindEvent_OnGameIsFocused([&] { ran.push_back("second"); }, "a");  // keeps a's place
  state->BindEvent_OnGameInBackgroud([&] { ran.push_back("bg"); }, "b");
  state->BindEvent_OnGameIsFocused(nullptr, "empty");  // skipped
  // Sent straight over the bus, so the handlers are tested without the pause and focus rules.
  GameEventMgr::Instance()->Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT, {});
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "b"}));
  // The name "b" is bound for both events, and one call has to remove both. The background event
  // sent below therefore adds nothing to the list.
  state->UnBindEvent("b");
  state->UnBindEvent("never bound");
  ran.clear();
  GameEventMgr::Instance()->Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT, {});
  GameEventMgr::Instance()->Send(TGlobalEvents::APP_ISBACKGROUND, Layer::KERNEL_EVT, {});
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
}

TEST_F(AppState, DestroyedWatcherStopsListening) {
  VXAppState* state = VXAppState::Instance();
  int runs = 0;
  state->BindEvent_OnGameIsFocused([&] { ++runs; }, "n");
  engine::Destroy(state->gameObject());
  // Destruction takes effect during the step; only then has the watcher left the bus.
  h().Step();
  // Send still answers true because the key keeps its list, even though that list is now empty.
  EXPECT_TRUE(GameEventMgr::Instance()->Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT, {}));
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(h().HasLog("[VXAppState]应用回到了前台"));
}

TEST_F(AppState, PauseFreezesTimeAndSilencesSourcesThenRestoresBoth) {
  auto* go = engine::GameObject::Create("Sounds");
  auto* a = go->AddComponent<FakeSource>();
  auto* b = go->AddComponent<FakeSource>();
  b->pitch = 0.7f;
  auto* pause = go->AddComponent<FakeSoundPause>();
  // The null entry stands between two real sources, so stopping at it instead of skipping it would
  // leave the second one sounding.
  pause->CAudiosources = {a, nullptr, b};
  float scaleSeenByPause = -1, scaleSeenByLive = -1;
  // Notes the time scale at the moment its event arrives, which shows the order of sending and
  // changing time. Both probes are bound by address, so they have to live until the last send of
  // the test.
  struct Probe {
    float* out;
    void On(int32_t, const EventParams&) { *out = engine::Time::timeScale; }
  } pauseProbe{&scaleSeenByPause}, liveProbe{&scaleSeenByLive};
  GameEventMgr::Instance()->Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent::Bind<&Probe::On>(&pauseProbe),
                                      Layer::AUDIO_EVT);
  GameEventMgr::Instance()->Subscribe(TGlobalEvents::LIVE_GAME, OnEvent::Bind<&Probe::On>(&liveProbe),
                                      Layer::AUDIO_EVT);
  // A scale other than 1 tells a true restore apart from a plain reset to 1.
  engine::Time::timeScale = 0.5f;

  VornaksSystem::SetGamePauseActive(true);
  EXPECT_TRUE(VornaksSystem::IsGamePause());
  EXPECT_EQ(engine::Time::timeScale, 0.0f);
  EXPECT_EQ(scaleSeenByPause, 0.5f) << "pause listeners run before time stops";
  EXPECT_EQ(a->pitch, 0.0f);
  EXPECT_EQ(b->pitch, 0.0f);
  EXPECT_EQ(h().CountLog("SoundPauseEvents::SEND_GAME_PAUSE"), 1);

  VornaksSystem::SetGamePauseActive(false);
  EXPECT_FALSE(VornaksSystem::IsGamePause());
  EXPECT_EQ(engine::Time::timeScale, 0.5f);
  EXPECT_EQ(scaleSeenByLive, 0.5f) << "live listeners run after time is back";
  EXPECT_EQ(a->pitch, 1.0f);
  EXPECT_EQ(b->pitch, 1.0f) << "pitch 1, not the pitch before the pause";
  EXPECT_EQ(h().CountLog("SoundPauseEvents::SEND_GAME_LIVE"), 1);

  // Only the component goes, while its object and sources stay. The next pause must not add a
  // second log line, so the count remains at 1.
  engine::Destroy(pause);
  h().Step();
  VornaksSystem::SetGamePauseActive(true);
  EXPECT_EQ(h().CountLog("SoundPauseEvents::SEND_GAME_PAUSE"), 1) << "unsubscribed with its component";
  VornaksSystem::SetGamePauseActive(false);
}

// The source list is left empty; both events still have to be logged, and time has to run again at
// 1.
TEST_F(AppState, PauseComponentWithoutSourcesOnlyLogs) {
  engine::GameObject::Create("Empty")->AddComponent<FakeSoundPause>();
  VornaksSystem::SetGamePauseActive(true);
  VornaksSystem::SetGamePauseActive(false);
  EXPECT_EQ(h().CountLog("SoundPauseEvents::SEND_GAME_PAUSE"), 1);
  EXPECT_EQ(h().CountLog("SoundPauseEvents::SEND_GAME_LIVE"), 1);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

}  // namespace
