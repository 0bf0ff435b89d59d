#pragma once
// The screen fade on the persistent "FadeScreen" object, and the self-removing burst sprite.
#include <memory>
#include <vector>

#include "engine/anim/Animation.h"

/// Plays full-screen fade animations; scenes poll GetFadeEnd() before changing scene.
class FadeControllor : public engine::Component {
 public:
  /// Fade numbers used by the game.
  static constexpr int kFadeIn = 0, kFadeOut = 1, kArrive = 4;
  engine::Ref<engine::Animator> ani;
  /// Fade animations by fade number; the state played has the clip's name.
  std::vector<std::shared_ptr<const engine::AnimationClip>> aclip;

  void Awake() override;
  /// Starts fade number s at four times the clip's speed.
  void SetFade(int s);
  /// True once the current fade has run past its end.
  [[nodiscard]] bool GetFadeEnd() const;
};
