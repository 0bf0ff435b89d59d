#pragma once
// The rewarded-movie scene before a continue: it asks the advert facade for a rewarded advert
// and, when there is none (always, in this game), goes on to the loading scene with the current
// stage's duel.
#include <cstdint>
#include <string>

#include "core/FadeControllor.h"
#include "core/PublicValeSc.h"
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"

class ScenarioBase;

/// The rewarded-movie scene's component.
class MovieRewordMain : public engine::Component {
 public:
  enum class StatusType : int32_t { Playing = 0, GoToBattle = 1, GoToTitle = 2 };
  StatusType status = StatusType::Playing;
  engine::Ref<PublicValeSc> Pvc;
  engine::Ref<FadeControllor> Fdc;
  /// Set in the scene (may be empty).
  engine::Ref<engine::Animator> FdcAnime;
  engine::Ref<ScenarioBase> SnBase;
  std::string SceneChangeName;

  void Awake() override;
  void Update() override;
};
