#pragma once
// Flip-book animation: a list of sprites shown one after another for a fixed time each, looping
// or once, on a UI image, a sprite renderer or the main texture of a private material copy;
// and sprite maps that swap the sprites an animation shows for another set.
//
// Each frame (Update, when autoUpdate) OnUpdate shows the current sprite, adds the frame time
// and, once secPerSpr has passed, moves to the next sprite; the newly reached sprite is shown
// by the next OnUpdate. The surplus time is dropped, so a slow frame never skips a sprite.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"

/// A data asset holding a list of sprites (the frames of one flip-book).
struct FlipAnimInfo {
  std::vector<engine::SpritePtr> sprites;
};

/// Plays `sprites` at `secPerSpr` seconds each on whatever shows the sprite (the subclass).
/// A new animation is stopped unless playOnAwake.
class FlipAnimation : public engine::Component {
 public:
  /// Seconds each sprite stays.
  float secPerSpr = 0.1f;
  /// The frames.
  std::vector<engine::SpritePtr> sprites;
  /// Time accumulated on the current sprite.
  float elappsedSeconds = 0;
  /// Stop after one pass instead of looping.
  bool playOnce = false;
  /// Start playing when created.
  bool playOnAwake = true;
  /// Advance by itself every frame; when false the owner calls OnUpdate.
  bool autoUpdate = true;
  /// Called once when a one-pass play ends or when killed with completion (then cleared).
  std::function<void()> onComplete;

  /// Index of the sprite to show next.
  [[nodiscard]] int currentIndex() const { return _currentIndex; }
  /// Whether the animation is stopped.
  [[nodiscard]] bool isStop() const { return _isStop; }

  /// Prepares the display (nothing in the base).
  virtual void Setup() {}
  /// Sets the frames.
  virtual void Setup(const std::vector<engine::SpritePtr>& newSprites) { sprites = newSprites; }
  /// Sets the frames and the seconds per frame.
  virtual void Setup(const std::vector<engine::SpritePtr>& newSprites, float newSecPerSpr) {
    sprites = newSprites;
    secPerSpr = newSecPerSpr;
  }
  /// Shows one sprite.
  virtual void SetSprite(const engine::SpritePtr& sprite) = 0;

  /// Plays on from the current sprite and time, looping.
  void Play();
  /// Plays from the first sprite, looping.
  void PlayFromStart();
  /// Plays one pass from the first sprite, then stops (calling onComplete).
  void PlayOnce();
  /// Stops where it is.
  void Stop() { _isStop = true; }
  /// Stops; with `complete`, takes onComplete, clears it and calls it if there was one.
  void Kill(bool complete);
  /// Advances by one frame; true when the pass wrapped around to the first sprite.
  bool OnUpdate();

  void Awake() override;
  void Update() override;

 protected:
  int _currentIndex = 0;
  bool _isStop = true;

 private:
  void Complete();
};

/// Flip-book on a UI image.
class FlipAnimImage : public FlipAnimation {
 public:
  engine::Ref<engine::Image> image;
  void SetSprite(const engine::SpritePtr& sprite) override;
};

/// Flip-book on a sprite renderer.
class FlipAnimSprRenderer : public FlipAnimation {
 public:
  engine::Ref<engine::SpriteRenderer> sprRenderer;
  /// The renderer shown on.
  [[nodiscard]] engine::SpriteRenderer* spriteRenderer() const { return sprRenderer.get(); }
  void SetSprite(const engine::SpritePtr& sprite) override;
};

/// Flip-book on a texture of a private copy of a material, put into the first material slot of
/// the renderer on the same object. Each sprite is shown as its whole texture, so each frame
/// should be a picture of its own. The copy is made by Setup and destroyed when the component
/// is disabled (the renderer gets sourceMaterial back); the next Setup makes a new one.
class FlipAnimMaterial : public FlipAnimation {
 public:
  /// The material copied.
  std::shared_ptr<engine::Material> sourceMaterial;
  /// The texture of the copy that shows the frames.
  std::string texturePropertyName = "_MainTex";
  /// The private copy (null until Setup, and after the component is disabled).
  std::shared_ptr<engine::Material> copiedMaterial;

  void Setup() override;
  void Setup(const std::vector<engine::SpritePtr>& newSprites) override;
  void Setup(const std::vector<engine::SpritePtr>& newSprites, float newSecPerSpr) override;
  /// Sets the copy's texture (nothing while there is no copy).
  void SetSprite(const engine::SpritePtr& sprite) override;
  /// Makes the copy and puts it into the renderer, unless a copy exists.
  void CreateMaterial();
  void OnDisable() override;

 private:
  engine::SpritePtr WholeTexture(const engine::SpritePtr& sprite);
  engine::SpritePtr lastSprite_, lastWhole_;
};

/// A data asset of sprite replacements by the name of the sprite replaced.
class SpriteMap {
 public:
  /// One replacement.
  struct Entry {
    engine::SpritePtr pre;
    engine::SpritePtr post;
  };
  /// The replacements; the names of the `pre` sprites should be distinct (on a repeat the first
  /// entry is kept and the repeat is logged).
  std::vector<Entry> elements;
  /// Replacement by name, built from `elements` on first use.
  std::optional<std::unordered_map<std::string, engine::SpritePtr>> mapper;

  /// The replacement of `pre`, or `pre` itself when its name is not mapped.
  [[nodiscard]] engine::SpritePtr GetSprite(const engine::SpritePtr& pre);
};

/// Replaces its renderer's sprite through a sprite map once per frame, after the animations and
/// updates of the frame (LateUpdate), so a mapped sprite never shows.
class SpriteMapper : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> sr;
  std::shared_ptr<SpriteMap> map;
  void LateUpdate() override;
};
