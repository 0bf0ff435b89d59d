/*
 * Applies hit-stop and camera shake on cues received as messages. HitStop reaches the MotionFeel
 * of every fighter; Hold freezes its animator, and Update counts the frames down before giving the
 * speed back. ScreenShake passes its amplitude to the scene's CameraShake, whose LateUpdate
 * offsets the camera from a stored rest position until the frames run out.
 */
#include "battle/MotionFeel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Engine.h"

namespace {
float ParseNumber(const std::string& text, float fallback) {
  float v = fallback;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}
}  // namespace

void MotionFeel::Awake() {
  RegisterMessage("HitStop", [this](const std::string& a) { HitStop(static_cast<int>(ParseNumber(a, 3))); });
  RegisterMessage("ScreenShake", [](const std::string& a) { ScreenShake(ParseNumber(a, 20)); });
}

void MotionFeel::HitStop(int frames) {
  for (MotionFeel* fighter : engine::FindObjectsOfType<MotionFeel>()) fighter->Hold(frames);
}

void MotionFeel::Hold(int frames) {
  if (frames <= 0) return;
  auto* animator = gameObject()->GetComponent<engine::Animator>();
  if (!animator) return;
  // Only the first hold saves the speed. A second one during the freeze would save 0 and the pose
  // would never move again.
  if (!frozen_) {
    speed_ = animator->speed;
    animator->speed = 0;
    frozen_ = true;
  }
  held_ = std::max(held_, frames);
}

void MotionFeel::Update() {
  if (!frozen_) return;
  if (held_ > 0) {
    --held_;
    return;
  }
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->speed = speed_;
  frozen_ = false;
}

void MotionFeel::ScreenShake(float amplitude) {
  if (auto* shake = engine::FindObjectOfType<CameraShake>()) shake->Kick(amplitude);
}

void CameraShake::Start() {
  rest_ = transform()->localPosition;
  haveRest_ = true;
}

void CameraShake::Kick(float amplitude) {
  if (!haveRest_) Start();
  // A running shake of 30 kicked with 20 stays at 30; a finished shake's amplitude is ignored.
  amplitude_ = left_ > 0 ? std::max(amplitude_, amplitude) : amplitude;
  left_ = kFrames;
}

void CameraShake::LateUpdate() {
  if (left_ <= 0) return;
  --left_;
  // A fixed pattern (no random draws, so the duel's dice are untouched): two unrelated
  // frequencies on x and y, fading out quadratically, back exactly at rest on the last frame.
  float k = static_cast<float>(kFrames - left_);
  // With 9 of 18 frames left, fade is 0.5 and the amplitude a quarter.
  float fade = static_cast<float>(left_) / kFrames;
  float a = amplitude_ * fade * fade;
  engine::Vector3 p = rest_;
  p.x += a * std::sin(k * 2.1f);
  p.y += a * std::cos(k * 2.9f);
  transform()->localPosition = left_ > 0 ? p : rest_;
}
