/*
 * Turns the driver's elapsed time into the ring's fill and colour: 4 of 10 seconds gone leaves 0.6
 * filled.
 */
#include "story/ContinueRing.h"

#include <algorithm>

void ContinueRing::LateUpdate() {
  DemoScript* d = Driver.get();
  engine::Image* ring = Ring.get();
  if (!d || !ring) return;
  float left = std::clamp(DemoScript::kContinueSeconds - d->ContinueTime, 0.0f, DemoScript::kContinueSeconds);
  ring->fillAmount = left / DemoScript::kContinueSeconds;
  ring->color = engine::Color::Lerp(full, ending, 1 - left / endingSeconds);
}
