#pragma once
// A sprite drawn in the world at its object's transform.
#include "engine/anim/Animation.h"
#include "engine/render/Renderer.h"

namespace engine {

/// Draws a sprite at the transform (position, z rotation, scale), tinted by a colour.
/// Animatable properties: "color.r", "color.g", "color.b", "color.a" (numbers) and "sprite"
/// (a sprite name or asset path, see Sprite::Find).
class SpriteRenderer : public Renderer, public Animatable {
 public:
  /// The picture (null: nothing is drawn).
  SpritePtr sprite;
  /// Tint and opacity (alpha 0 is invisible).
  Color color = Color::white();
  /// Mirror left-right / top-bottom about the pivot.
  bool flipX = false, flipY = false;

  [[nodiscard]] Rect bounds() const override;
  bool SetAnimatedFloat(const std::string& property, float value) override;
  bool SetAnimatedText(const std::string& property, const std::string& value) override;

 protected:
  void Draw(RenderContext& ctx) override;
};

}  // namespace engine
