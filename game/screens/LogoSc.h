#pragma once
// The logo scenes' components: play the logo animation, then open the title scene.
#include "core/FadeControllor.h"
#include "engine/anim/Animation.h"

/// The logo of "LogoScene": arrives with the fade, stops its animation at the end and opens the
/// title. The tuning panel on the same object holds it (status 1) while the panel is open.
class LogoSc : public engine::Component {
 public:
  engine::Ref<engine::Animator> LogoAnimator;
  /// 0 waiting for the animation's end, 1 done (or held by the tuning panel).
  int status = 0;
  engine::Ref<FadeControllor> Fdc;

  void Start() override;
  void Update() override;
};

/// A logo that opens the title when its animation ends, without a fade; the animation keeps
/// running.
class LogoQ7Sc : public engine::Component {
 public:
  engine::Ref<engine::Animator> LogoAnimator;
  int status = 0;

  void Start() override;
  void Update() override;
};
