// Leaving the window pauses the game and holds its sound through the framework's pause events;
// coming back resumes both.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/DesktopSession.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/testing/Harness.h"
#include "framework/VornaksSystem.h"

namespace {

using com::zorbel::vornaks::VornaksSystem;

// Each test starts with looping music already playing and a session that has lived through one
// frame, so a change of pitch or time scale comes from the test's own broadcasts.
struct Session : ::testing::Test {
  engine::testing::Harness h;
  engine::AudioSource* music = nullptr;
  velmora::DesktopSession* session = nullptr;
  void SetUp() override {
    auto* go = engine::GameObject::Create("Music");
    music = go->AddComponent<engine::AudioSource>();
    music->clip = engine::AudioClip::CreateSilent("theme", 10);
    music->loop = true;
    music->Play();
    session = velmora::DesktopSession::Create();
    h.Step();
  }
  // The whole message must match, not a part of it.
  bool Logged(const std::string& text) const {
    return std::any_of(h.logs.begin(), h.logs.end(), [&](auto& l) { return l.second == text; });
  }
};

TEST_F(Session, FocusLostOrMinimisedPausesTimeAndHoldsTheSoundUntilTheWindowIsBack) {
  struct Case {
    const char* name;
    void (*leave)(engine::Engine&);
    void (*back)(engine::Engine&);
  } cases[] = {
      {"focus", [](engine::Engine& e) { e.BroadcastFocus(false); }, [](engine::Engine& e) { e.BroadcastFocus(true); }},
      {"minimised", [](engine::Engine& e) { e.BroadcastPause(true); },
       [](engine::Engine& e) { e.BroadcastPause(false); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Half speed tells a restored scale from one simply set to 1.
    engine::Time::timeScale = 0.5f;
    c.leave(h.engine());
    h.Step();
    EXPECT_TRUE(session->paused());
    EXPECT_TRUE(VornaksSystem::IsGamePause());
    EXPECT_EQ(engine::Time::timeScale, 0);
    // The sound is held by a pitch of 0, not stopped; after the return the same source must still
    // be playing, at pitch 1.
    EXPECT_EQ(music->pitch, 0);
    EXPECT_TRUE(Logged("SoundPauseEvents::SEND_GAME_PAUSE"));
    c.back(h.engine());
    h.Step();
    EXPECT_FALSE(session->paused());
    EXPECT_FALSE(VornaksSystem::IsGamePause());
    EXPECT_EQ(engine::Time::timeScale, 0.5f) << "the time scale of before";
    EXPECT_EQ(music->pitch, 1);
    EXPECT_TRUE(music->isPlaying());
  }
  // The time scale is static, so it is put back by hand after the loop.
  engine::Time::timeScale = 1;
}

// The two reasons overlap, and the pause may end only when both are gone. The second one arrives
// while the time scale is already 0; if that 0 were saved as the scale to restore, the last check
// would find 0 instead of 1.
TEST_F(Session, ComingBackFromOneOfTwoReasonsKeepsThePause) {
  h.engine().BroadcastFocus(false);
  h.engine().BroadcastPause(true);
  h.engine().BroadcastFocus(true);
  EXPECT_TRUE(session->paused()) << "still minimised";
  h.engine().BroadcastPause(false);
  EXPECT_FALSE(session->paused());
  EXPECT_EQ(engine::Time::timeScale, 1);
}

// The pause is set before the window loses focus, so the session did not start it and must not end
// it. Only the explicit release brings the time scale back to 1.
TEST_F(Session, APauseHeldByAnAdvertIsLeftToTheAdvert) {
  VornaksSystem::SetGamePauseActive(true);
  h.engine().BroadcastFocus(false);
  h.engine().BroadcastFocus(true);
  EXPECT_TRUE(VornaksSystem::IsGamePause()) << "the advert's pause is not lifted by the window";
  VornaksSystem::SetGamePauseActive(false);
  EXPECT_EQ(engine::Time::timeScale, 1);
}

}  // namespace
