#include "framework/VornaksSystem.h"

#include "engine/core/Time.h"

namespace com::zorbel::vornaks {

void VornaksSystem::SetGamePauseActive(bool pause) {
  auto* bus = GameEventMgr::Instance();
  if (pause) {
    isGamePause = true;
    bus->Send(TGlobalEvents::PAUSE_GAME, TEventLayer::LayerEnum::AUDIO_EVT, {});
    timeScale = engine::Time::timeScale;
    engine::Time::timeScale = 0;
  } else {
    isGamePause = false;
    engine::Time::timeScale = timeScale;
    bus->Send(TGlobalEvents::LIVE_GAME, TEventLayer::LayerEnum::AUDIO_EVT, {});
  }
}

void VornaksSystem::InitAllSystem() {
  // The analytics tracker manager starts here (its Init(), then charge recording switched off on
  // its plug-in) once the trackers module exists.
}

}  // namespace com::zorbel::vornaks
