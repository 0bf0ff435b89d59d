/*
 * Turns the window's focus and minimise callbacks into one pause state for the game and its sound.
 * Both callbacks store their own flag and pass the combined result to SetBackground, which acts
 * only when it changes. There the list of audio sources is refilled before the pause is switched,
 * so that the sound component works on the current sources.
 */
#include "app/DesktopSession.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "framework/SoundPauseComponents.h"
#include "framework/VornaksSystem.h"

namespace velmora {

using com::zorbel::vornaks::VornaksSystem;

DesktopSession* DesktopSession::Create() {
  engine::GameObject* go = engine::GameObject::Create("DesktopSession");
  engine::DontDestroyOnLoad(go);
  go->AddComponent<com::zorbel::vornaks::SoundPauseComponents>();
  return go->AddComponent<DesktopSession>();
}

void DesktopSession::OnApplicationFocus(bool focused) {
  unfocused_ = !focused;
  SetBackground(unfocused_ || minimised_);
}

void DesktopSession::OnApplicationPause(bool paused) {
  minimised_ = paused;
  SetBackground(unfocused_ || minimised_);
}

void DesktopSession::SetBackground(bool background) {
  if (background == paused_) return;
  // Leaving paused_ false here means the return to the front finds no change and does not lift the
  // advert's own pause.
  if (background && VornaksSystem::IsGamePause()) return;  // an advert holds the game already
  paused_ = background;
  // The sources of the moment: the scene's and the kept ones.
  if (auto* sound = gameObject()->GetComponent<com::zorbel::vornaks::SoundPauseComponents>()) {
    sound->CAudiosources.clear();
    for (auto* s : engine::FindObjectsOfType<engine::AudioSource>()) sound->CAudiosources.emplace_back(s);
  }
  engine::Log::Info(background ? "window in the background: game paused" : "window in front: game resumed");
  VornaksSystem::SetGamePauseActive(background);
}

}  // namespace velmora
