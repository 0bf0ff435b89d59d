#pragma once
// The time left to take the continue offer, shown on its button: a ring that runs down from full
// to empty over the seconds the story driver keeps the button, reddening near the end. It reads
// the driver's timer and changes nothing of the scene's flow.
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "story/DemoScript.h"

/// On the continue button; runs after the driver's update, so the ring shows this frame's time.
class ContinueRing : public engine::Component {
 public:
  /// The story driver whose timer it shows.
  engine::Ref<DemoScript> Driver;
  /// A radially filled image: its fill is the share of the time left.
  engine::Ref<engine::Image> Ring;
  /// Colours of the ring with time to spare and in its last seconds.
  engine::Color full = engine::Color::FromBytes(255, 92, 138), ending = engine::Color::FromBytes(224, 32, 63);
  /// The last seconds, in which the ring turns to the ending colour.
  float endingSeconds = 3;

  void LateUpdate() override;
};
