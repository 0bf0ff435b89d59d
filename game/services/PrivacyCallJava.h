#pragma once
// The privacy-policy button: a click asks the running activity to show the privacy policy
// (its Java method "ShowPP"). Off Android there is no activity, and a click only logs.
#include "engine/core/GameObject.h"
#include "engine/platform/java/Java.h"
#include "engine/ui/Selectable.h"

/// The privacy-policy button's behaviour.
class PrivacyCallJava : public engine::Component {
 public:
  /// The button, set in the scene.
  engine::Ref<engine::Button> button;

  void Awake() override;

 private:
  void ShowPrivacyPolicy();
  engine::java::JavaObject activity_;
};
