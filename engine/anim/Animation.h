#pragma once
// Animation clips, controllers and the Animator component.
//
// normalizedTime of a layer's current state grows by deltaTime * speed * stateSpeed / length
// without bound: its fraction is the position in a looping clip; a clip that does not loop holds
// its last frame while the time goes on past 1. Play(state, layer, t) jumps to t; Play(state)
// starts another state from 0 but leaves a state already playing where it is. An unknown state
// logs and changes nothing. Animators advance in the Animate phase (after routines, before
// LateUpdate); clip events call operations registered on the animated object's components.
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

/// One keyframe: time in seconds and a value (number) or a name (sprite).
struct Keyframe {
  float time = 0;
  float value = 0;
  std::string text;
};

/// Keyframes of one property of the object at `path` (empty: the animated object itself).
/// Properties: position.x/y/z, rotation.z, scale.x/y/z, active, and any property a component
/// of the target accepts through Animatable (color.r/g/b/a, sprite, ...).
struct AnimationTrack {
  std::string path;
  std::string property;
  std::vector<Keyframe> keys;
  /// Step keys (sprites, active) instead of linear blending.
  [[nodiscard]] bool stepped() const { return property == "active" || property == "sprite"; }
  /// The value at a time (clamped to the first and last keys).
  [[nodiscard]] float Sample(float t) const;
  /// The name at a time (the last key at or before t).
  [[nodiscard]] const std::string& SampleText(float t) const;
};

/// A call made when the clip passes a time: operation name and its argument as text.
struct AnimationEvent {
  float time = 0;
  std::string function;
  std::string argument;
};

/// A clip: length in seconds, loop flag, tracks and events.
struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
  /// Reads a clip from its JSON form; logs and returns null on bad data.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j);
};

/// A state of a layer: a clip played at a speed.
struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1;
};

/// A layer of a controller: its states and the state it starts in.
struct AnimatorLayer {
  std::string name;
  std::string defaultState;
  std::vector<AnimatorState> states;
  [[nodiscard]] const AnimatorState* FindState(const std::string& n) const;
};

/// States by name on layers; shared by every animator that plays it.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorLayer> layers;
  /// Reads a controller; clips are inline objects or names of clips in the library.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j);
};

/// Clips and controllers by name. The game's own, in assets/anim/*.json, are read a file at a time
/// as their names are asked for, the smallest file first.
class AnimationLibrary {
 public:
  /// A clip by name (null, logged, when unknown).
  static std::shared_ptr<const AnimationClip> Clip(const std::string& name);
  /// A controller by name (null, logged, when unknown).
  static std::shared_ptr<const AnimatorController> Controller(const std::string& name);
  /// Adds a clip made in code.
  static void AddClip(std::shared_ptr<const AnimationClip> clip);
  /// Adds a controller made in code.
  static void AddController(std::shared_ptr<const AnimatorController> controller);
  /// Reads every JSON file of a directory (a file holds "clips" and/or "controllers").
  static void LoadDirectory(const std::string& dir);
};

/// Implemented by components whose properties clips may animate (colour, sprite, ...).
class Animatable {
 public:
  virtual ~Animatable() = default;
  /// Sets a numeric property; false when the component has no such property.
  virtual bool SetAnimatedFloat(const std::string& property, float value) = 0;
  /// Sets a named property (a sprite); false when the component has no such property.
  virtual bool SetAnimatedText(const std::string& /*property*/, const std::string& /*value*/) { return false; }
};

/// What an animator reports about a layer's current state.
struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;
  float length = 0;
  bool loop = false;
  float speed = 1;
  [[nodiscard]] bool IsName(const std::string& n) const { return name == n; }
};

/// Plays a controller on its object.
class Animator : public Component {
 public:
  /// The controller (states by name); set by the scene builder.
  std::shared_ptr<const AnimatorController> controller;
  /// Factor on every layer's time; 0 freezes the animator.
  float speed = 1;

  ~Animator() override;
  void Awake() override;
  /// Plays a state; layer -1 is the first layer that has it; a time of -inf keeps a state
  /// that is already playing where it is and starts another from 0.
  void Play(const std::string& state, int layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity());
  /// The current state of a layer.
  [[nodiscard]] AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  /// Number of layers of the controller.
  [[nodiscard]] int layerCount() const;
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  [[nodiscard]] bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value) { ints_[name] = value; }
  [[nodiscard]] int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  [[nodiscard]] float GetFloat(const std::string& name) const;
  /// Advances by a time and applies the pose (the engine calls this once per frame).
  void Advance(float deltaTime);
  /// Applies the current pose without advancing.
  void Evaluate();
  /// Advances every live animator (the Animate phase hook).
  static void AdvanceAll();

 private:
  struct LayerState {
    const AnimatorState* state = nullptr;
    float normalizedTime = 0;
    bool fresh = true;  // started this frame: events at its start time fire
  };
  void EnsureLayers();
  void Apply(const LayerState& ls);
  void FireEvents(const AnimatorState& st, float fromSeconds, float toSeconds, bool inclusiveStart);
  std::vector<LayerState> layers_;
  std::shared_ptr<const AnimatorController> builtFor_;
  std::map<std::string, bool> bools_;
  std::map<std::string, int> ints_;
  std::map<std::string, float> floats_;
};

}  // namespace engine
