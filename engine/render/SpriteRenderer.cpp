/*
 * Draws a sprite's pivot-relative rectangle as a tinted quad at its object's transform. Drawing
 * maps the rectangle to the output, asks the render context for a texture of that size and hands
 * both to the quad call, while the bounds map the same rectangle to world space. Animation writes
 * the fields that drawing reads, so a change shows at the next draw.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/RenderContext.h"

namespace engine {

bool ApplyColorProperty(Color& color, const std::string& property, float value) {
  if (property == "color.r")
    color.r = value;
  else if (property == "color.g")
    color.g = value;
  else if (property == "color.b")
    color.b = value;
  else if (property == "color.a")
    color.a = value;
  else
    return false;
  return true;
}

Rect SpriteRenderer::bounds() const {
  if (!sprite) return {};
  Rect b = sprite->bounds();
  // All four corners are mapped because rotation can make any of them the extreme: a 2 x 2 sprite
  // turned 45 degrees needs a box about 2.83 wide.
  Vector3 c[4] = {
      transform()->TransformPoint({b.xMin(), b.yMin(), 0}), transform()->TransformPoint({b.xMax(), b.yMin(), 0}),
      transform()->TransformPoint({b.xMin(), b.yMax(), 0}), transform()->TransformPoint({b.xMax(), b.yMax(), 0})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool SpriteRenderer::SetAnimatedFloat(const std::string& property, float value) {
  return ApplyColorProperty(color, property, value);
}

bool SpriteRenderer::SetAnimatedText(const std::string& property, const std::string& value) {
  if (property != "sprite") return false;
  // True means the property is known, not that a sprite was found: an unmatched name leaves null,
  // as empty text does.
  sprite = value.empty() ? nullptr : Sprite::Find(value);
  return true;
}

void SpriteRenderer::Draw(RenderContext& ctx) {
  if (!sprite || color.a <= 0) return;
  Affine2D m = ctx.LocalToOutput(transform());
  Rect local = sprite->bounds();
  // Where the picture lands (as DrawQuad lays it): its top-left corner, top and left edges.
  const Vector2 tl = m.Apply({local.xMin(), local.yMax()});
  const Rect shown = ctx.ShownPart(tl, m.Apply({local.xMax(), local.yMax()}) - tl,
                                   m.Apply({local.xMin(), local.yMin()}) - tl, flipX, flipY);
  TextureRegion region = ctx.SpriteTexture(*sprite, local.width * m.scaleX(), local.height * m.scaleY(), &shown);
  if (!region.drawable()) return;
  Color tint = color;
  if (auto mat = sharedMaterial()) tint = tint * mat->color;
  ctx.DrawQuad(region, m, local, tint, flipX, flipY);
}

}  // namespace engine
