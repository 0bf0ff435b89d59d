#pragma once
// How blows feel: a short hit-stop that holds both fighters' poses when a slap lands, and a
// screen shake on criticals. Both are called by the fighters' animation clips ("HitStop(4)",
// "ScreenShake(30)") and change nothing but the animators' speed and the camera's place.
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"

/// On each fighter's animated object: receives the clips' hit-stop and shake cues.
class MotionFeel : public engine::Component {
 public:
  void Awake() override;
  void Update() override;
  /// Holds the pose of every fighter for `frames` frames, then lets each go on at its own speed.
  void HitStop(int frames);
  /// Shakes the camera of the scene (its CameraShake) with an amplitude in world units.
  static void ScreenShake(float amplitude);
  /// Frames this fighter's pose is still held.
  [[nodiscard]] int heldFrames() const { return held_; }

 private:
  void Hold(int frames);
  int held_ = 0;
  bool frozen_ = false;
  float speed_ = 1;
};

/// On the battle camera: a decaying shake around the camera's resting place.
class CameraShake : public engine::Component {
 public:
  /// Frames a shake lasts.
  static constexpr int kFrames = 18;
  void Start() override;
  void LateUpdate() override;
  /// Starts (or renews, keeping the larger amplitude) a shake.
  void Kick(float amplitude);
  /// Whether the camera is away from its resting place.
  [[nodiscard]] bool shaking() const { return left_ > 0; }

 private:
  engine::Vector3 rest_;
  bool haveRest_ = false;
  float amplitude_ = 0;
  int left_ = 0;
};
