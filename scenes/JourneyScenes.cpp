// The scenes of the journey that later work fills in: each shows its name and keeps the fade,
// so that every route of the game can already be walked.
#include "core/FadeControllor.h"
#include "core/LoadingScene.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "story/Scenario.h"
#include "engine/core/Engine.h"
#include "scenes/Build.h"
#include "scenes/Scenes.h"

using namespace engine;

namespace scenes {
namespace {

// Reveals a provisional scene with the arrival fade.
class ProvisionalSceneSc : public Component {
 public:
  void Start() override {
    if (StartUp::FSc)
      if (auto* fade = StartUp::FSc->GetComponent<FadeControllor>()) fade->SetFade(FadeControllor::kArrive);
  }
};

// Until the rewarded-movie scene is built, it leads on after a second to the same stage's duel
// through the loading scene, as it will after the video.
class ProvisionalRewardSc : public Component {
 public:
  void Start() override {
    Invoke([] {
      PublicValeSc* pv = StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr;
      ScenarioBase* set = pv && pv->ScenarioObject ? pv->ScenarioObject->GetComponent<ScenarioBase>() : nullptr;
      if (!pv || !set || pv->StageCount < 0 || pv->StageCount > 4) {
        SceneManager::LoadScene("TitleScene");
        return;
      }
      LoadingScene::LoadingSceneName = set->ScenarioSet[pv->StageCount].BattleSceneName;
      SceneManager::LoadScene("Loading");
    }, 1.0f);
  }
};

void BuildProvisional(const std::string& name) {
  MakeCamera(Color::FromBytes(255, 240, 232));
  GameObject* canvas = MakeCanvas("Canvas");
  MakeLabel(canvas->transform(), "SceneName", name, {0, 0}, {1000, 200}, 72, TextAlignment::Center,
            Color::FromBytes(59, 31, 43));
  GameObject::Create(name)->AddComponent<ProvisionalSceneSc>();
}

}  // namespace

void RegisterJourneyScenes() {
  SceneManager::Register("AdRewordMovie", [] {
    BuildProvisional("AdRewordMovie");
    GameObject::Create("MovieReword")->AddComponent<ProvisionalRewardSc>();
  });
}

}  // namespace scenes
