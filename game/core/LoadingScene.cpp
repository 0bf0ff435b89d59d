/*
 * Loads the scene named in LoadingSceneName in the background and keeps it from activating until
 * the player has chosen. Start launches LoadRoutine, which updates the percentage each frame,
 * while WatchAd releases the load at once on a skip or after the video's success callback. If the
 * video fails, the noLoad panel appears and NoLoadActive returns to the offer.
 */
#include "core/LoadingScene.h"

#include "engine/core/Log.h"
#include "store/GameAdManager.h"

using engine::Log;
using engine::SceneManager;

// The cast cuts off the fraction: 0.456 shows as "(45%)".
std::string LoadingScene::PercentText(float prop) { return "(" + std::to_string(static_cast<int>(prop * 100)) + "%)"; }

void LoadingScene::UpdatePercentText(float prop) {
  if (prevPercent != static_cast<int>(prop * 100) && percentTextUI) percentTextUI->text = PercentText(prop);
}

void LoadingScene::Awake() { UpdatePercentText(0); }

void LoadingScene::Start() { StartCoroutine(LoadRoutine()); }

engine::Routine LoadingScene::LoadRoutine() {
  if (LoadingSceneName.empty() || !SceneManager::Exists(LoadingSceneName)) {
    Log::Error("LoadingScene: there is no scene \"" + LoadingSceneName + "\" to load");
    co_return;
  }
  LoadScene = SceneManager::LoadSceneAsync(LoadingSceneName, engine::LoadSceneMode::Single);
  if (!LoadScene) co_return;
  // Without this the new scene could open before the player has answered the offer.
  LoadScene->allowSceneActivation = false;
  while (!LoadScene->isDone()) {
    co_await engine::NextFrame();
    UpdatePercentText(LoadScene->progress());
  }
}

void LoadingScene::WatchAd(bool isWatch) {
  if (!isWatch) {
    if (LoadScene) LoadScene->allowSceneActivation = true;
    return;
  }
  // (The request to unload this scene, made while it is still the active one, is left out: it
  // has no part in the flow.)
  if (AdCanvas) AdCanvas->SetActive(false);
  GameAdManager* adverts = GameAdManager::Instance();
  if (!adverts) {
    if (noLoad) noLoad->SetActive(true);
    return;
  }
  // The callbacks may run after this component is gone, so they hold a Ref and test it before use.
  engine::Ref<LoadingScene> self(this);
  adverts->ShowVideo(
      [self] {
        Log::Info("AD222222222222222222222");
        // Set before the activation so that the duel already finds it when it starts.
        GameAdManager::WatchAd = true;
        if (self && self->LoadScene) self->LoadScene->allowSceneActivation = true;
      },
      [self] {
        Log::Info("AD111111111111111111111");
        if (self && self->noLoad) self->noLoad->SetActive(true);
      });
}

void LoadingScene::NoLoadActive() {
  if (noLoad) noLoad->SetActive(false);
  if (AdCanvas) AdCanvas->SetActive(true);
}
