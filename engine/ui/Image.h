#pragma once
// A UI picture: a sprite stretched over the element's rectangle, tinted by its colour.
#include "engine/anim/Animation.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Draws a sprite over its rectangle (a plain colour when there is no sprite).
/// Animatable properties: "color.r/g/b/a", "fillAmount" and "sprite" (see Sprite::Find).
class Image : public Graphic, public Animatable {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  /// The picture (null: the rectangle in the plain colour).
  SpritePtr sprite;
  /// Simple stretches the sprite; Filled shows the part given by fillAmount.
  Type type = Type::Simple;
  /// How a Filled image is cut.
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Part shown, 0 to 1 (Filled only).
  float fillAmount = 1;
  /// Horizontal/vertical: 0 fills from the left/bottom, 1 from the right/top.
  /// Radial360: 0 starts at the bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  /// Radial fill runs clockwise.
  bool fillClockwise = true;
  /// Keeps the sprite's aspect inside the rectangle.
  bool preserveAspect = false;

  /// Sizes the rectangle to the sprite's size in units.
  void SetNativeSize();
  bool SetAnimatedFloat(const std::string& property, float value) override;
  bool SetAnimatedText(const std::string& property, const std::string& value) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  [[nodiscard]] uint64_t ContentHash() const override;
  [[nodiscard]] SpritePtr mainSprite() const override { return sprite; }
};

}  // namespace engine
