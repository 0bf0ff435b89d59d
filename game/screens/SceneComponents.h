#pragma once
// Small components placed on scene objects: the store's two label helpers, a button that lets
// touches through, the frame-rate setter and the title scene's marker.
#include <string>

#include "core/PublicValeSc.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

/// Shows the system text whose key is the text of a plain label (TitleId) in its rich label.
class StoreStringSet : public engine::Component {
 public:
  engine::Ref<PublicValeSc> Pvc;
  std::string ID_Name;
  engine::Ref<engine::Text> tm;
  engine::Ref<engine::Text> TitleId;

  void Start() override;
};

/// Copies the price text of a plain label (PriceId) into its rich label, every frame.
class PriceStringSet : public engine::Component {
 public:
  engine::Ref<engine::Text> tm;
  engine::Ref<engine::Text> PriceId;

  void Start() override;
  void Update() override;

 private:
  void Copy();
};

/// A button that is drawn but never hit by a pointer: presses reach what lies behind it.
class IgnoreTouch : public engine::Button, public engine::ICanvasRaycastFilter {
 public:
  [[nodiscard]] bool IsRaycastLocationValid(engine::Vector2 screenPoint,
                                            const engine::Camera* eventCamera) const override;
};

/// Sets the application's target frame rate when its object is created.
class FrameRateSetting : public engine::Component {
 public:
  int FrameRateCount = 20;

  void Awake() override;
};

/// Marks the title scene; no behaviour.
class TitleDebug : public engine::Component {};
