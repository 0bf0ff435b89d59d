#pragma once
// Silences a list of audio sources while the framework pauses the game (PAUSE_GAME on AUDIO_EVT)
// and gives them pitch 1 again when it resumes (LIVE_GAME).
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/GameEventMgr.h"

namespace engine {
class AudioSource;
}

namespace com::zorbel::vornaks {

/// The component over any source type with a `pitch`; SoundPauseComponents is the one over the
/// engine's audio sources.
template <class Source>
class SoundPauseComponentsOf : public engine::Component, public IGameEventReceiver {
 public:
  /// The sources to silence (entries may be empty).
  std::vector<engine::Ref<Source>> CAudiosources;

  void RegisterEvents() override {
    auto* bus = GameEventMgr::Instance();
    bus->Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent::Bind<&SoundPauseComponentsOf::SEND_GAME_PAUSE>(this),
                   TEventLayer::LayerEnum::AUDIO_EVT);
    bus->Subscribe(TGlobalEvents::LIVE_GAME, OnEvent::Bind<&SoundPauseComponentsOf::SEND_GAME_LIVE>(this),
                   TEventLayer::LayerEnum::AUDIO_EVT);
  }
  void UnRegisterEvents() override {
    auto* bus = GameEventMgr::Instance();
    bus->Unsubscribe(TGlobalEvents::PAUSE_GAME, OnEvent::Bind<&SoundPauseComponentsOf::SEND_GAME_PAUSE>(this),
                     TEventLayer::LayerEnum::AUDIO_EVT);
    bus->Unsubscribe(TGlobalEvents::LIVE_GAME, OnEvent::Bind<&SoundPauseComponentsOf::SEND_GAME_LIVE>(this),
                     TEventLayer::LayerEnum::AUDIO_EVT);
  }
  /// Sets every listed source's pitch to 0.
  void PauseSound() { SetPitch(0); }
  /// Sets every listed source's pitch to 1 (not to the pitch it had before).
  void RevertSound() { SetPitch(1); }
  /// Listener of PAUSE_GAME.
  void SEND_GAME_PAUSE(int32_t, const EventParams&) {
    engine::Log::Warning("SoundPauseEvents::SEND_GAME_PAUSE");
    PauseSound();
  }
  /// Listener of LIVE_GAME.
  void SEND_GAME_LIVE(int32_t, const EventParams&) {
    engine::Log::Warning("SoundPauseEvents::SEND_GAME_LIVE");
    RevertSound();
  }

  void Awake() override { RegisterEvents(); }
  void OnDestroy() override { UnRegisterEvents(); }

 private:
  void SetPitch(float pitch) {
    for (auto& source : CAudiosources)
      if (Source* s = source.get()) s->pitch = pitch;
  }
};

/// Pauses the engine's audio sources (include the audio module's header where it is added).
using SoundPauseComponents = SoundPauseComponentsOf<engine::AudioSource>;

}  // namespace com::zorbel::vornaks
