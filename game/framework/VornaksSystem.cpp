/*
 * Stops and resumes game time through the engine's time scale, telling the audio layer of each
 * change, and starts the tracker service.
 */
#include "framework/VornaksSystem.h"

#include "engine/core/Time.h"
#include "services/trackers/VornaksTrackerMgr.h"

namespace com::zorbel::vornaks {

void VornaksSystem::SetGamePauseActive(bool pause) {
  auto* bus = GameEventMgr::Instance();
  if (pause) {
    isGamePause = true;
    bus->Send(TGlobalEvents::PAUSE_GAME, TEventLayer::LayerEnum::AUDIO_EVT, {});
    // Saved before it is zeroed: a game running at 1.5 resumes at 1.5.
    timeScale = engine::Time::timeScale;
    engine::Time::timeScale = 0;
  } else {
    isGamePause = false;
    engine::Time::timeScale = timeScale;
    bus->Send(TGlobalEvents::LIVE_GAME, TEventLayer::LayerEnum::AUDIO_EVT, {});
  }
}

void VornaksSystem::InitAllSystem() {
  VornaksTrackerMgr* trackers = VornaksTrackerMgr::Instance();
  // Without a tracker manager, start-up quietly does nothing.
  if (!trackers) return;
  trackers->Init();
  if (VornaksTrackerTemplate* plugin = trackers->GetPlugin()) plugin->SetChargeRecordEnabled(false);
}

}  // namespace com::zorbel::vornaks
