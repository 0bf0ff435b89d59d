/*
 * Tries to show a rewarded advert on entry and otherwise sends the player on to the current
 * stage's duel. Awake looks up the persistent objects and picks the status; Update acts on that
 * status each frame, and Playing means there is nothing to do.
 */
#include "core/MovieRewordMain.h"

#include "core/LoadingScene.h"
#include "core/StartUp.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "store/AdsManager.h"
#include "story/Scenario.h"

using engine::Log;
using engine::SceneManager;

void MovieRewordMain::Awake() {
  Log::Info("MovieRewardMain Start()");
  Pvc = StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr;
  SnBase = Pvc && Pvc->ScenarioObject ? Pvc->ScenarioObject->GetComponent<ScenarioBase>() : nullptr;
  Fdc = StartUp::FSc ? StartUp::FSc->GetComponent<FadeControllor>() : nullptr;
  if (AdsManager::ShowRewardAds()) {
    Log::Info("MovieRewardMain PlayMovie");
    status = StatusType::Playing;
  } else {
    Log::Info("MovieRewardMain ads not loaded");
    // The request is not waited for: this visit goes on to the duel either way.
    AdsManager::LoadRewardAds();
    status = StatusType::GoToBattle;
  }
}

void MovieRewordMain::Update() {
  switch (status) {
    case StatusType::GoToBattle: {
      int stage = Pvc ? Pvc->StageCount : 0;
      if (!SnBase || stage < 0 || stage >= static_cast<int>(SnBase->ScenarioSet.size())) {
        Log::Error("MovieRewardMain: no scenario entry for stage " + std::to_string(stage));
        // Leaving GoToBattle keeps the error from being logged again every frame.
        status = StatusType::Playing;
        break;
      }
      // The name must be set before "Loading" opens, because that scene reads it when it starts.
      LoadingScene::LoadingSceneName = SnBase->ScenarioSet[static_cast<size_t>(stage)].BattleSceneName;
      SceneManager::LoadScene("Loading");
      break;
    }
    case StatusType::GoToTitle:
      SceneChangeName = "TitleScene";
      SceneManager::LoadScene(SceneChangeName);
      break;
    case StatusType::Playing: break;
  }
}
