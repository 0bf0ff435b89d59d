/*
 * Turns a sprite, a colour and fill settings into the mesh of a picture element: one quad, a cut
 * quad for a straight fill, or a triangle fan for a radial one. The setters only store fields. The
 * content hash mixes those fields in, so a new value leads Rebuild to run OnPopulateMesh again.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHash.h"

namespace engine {

void Image::SetNativeSize() {
  if (!sprite) return;
  auto* rt = rectTransform();
  // Anchors must coincide for sizeDelta to be the size itself; apart, they would add a share of
  // the parent's size.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = sprite->size();
}

bool Image::SetAnimatedFloat(const std::string& property, float value) {
  if (property == "fillAmount") {
    fillAmount = value;
    return true;
  }
  return ApplyColorProperty(color, property, value);
}

bool Image::SetAnimatedText(const std::string& property, const std::string& value) {
  if (property != "sprite") return false;
  sprite = value.empty() ? nullptr : Sprite::Find(value);
  return true;
}

uint64_t Image::ContentHash() const {
  using namespace uihash;
  uint64_t h = Graphic::ContentHash();
  h = Mix(h, sprite ? sprite->uid() : 0);
  // Each field has its own bits, so two settings cannot cancel out: Filled, Radial360, origin 2,
  // clockwise gives 1 + 32 + 512 + 4096 = 4641. The mask keeps a negative origin out of the higher
  // bits.
  h = Mix(h, uint64_t(type) | uint64_t(fillMethod) << 4 | uint64_t(fillOrigin & 15) << 8 |
                 uint64_t(fillClockwise) << 12 | uint64_t(preserveAspect) << 13);
  return Mix(h, fillAmount);
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  Rect r = rectTransform()->rect();
  if (preserveAspect && sprite && sprite->rect().width > 0 && sprite->rect().height > 0 && r.width > 0 &&
      r.height > 0) {
    // Example: a 200x100 sprite in a 100x100 rectangle has sa 2 and ra 1, so it keeps the width
    // and becomes 50 high, centred.
    float sa = sprite->rect().width / sprite->rect().height, ra = r.width / r.height;
    Vector2 c = r.center();
    if (sa > ra)
      r = {r.x, c.y - r.width / sa / 2, r.width, r.width / sa};
    else
      r = {c.x - r.height * sa / 2, r.y, r.height * sa, r.height};
  }
  Color32 col = Color32::FromColor(color);
  auto quad = [&](Rect q, Rect uv) {
    int s = vh.currentVertCount();
    vh.AddVert({q.xMin(), q.yMin(), 0}, col, {uv.xMin(), uv.yMin()});
    vh.AddVert({q.xMin(), q.yMax(), 0}, col, {uv.xMin(), uv.yMax()});
    vh.AddVert({q.xMax(), q.yMax(), 0}, col, {uv.xMax(), uv.yMax()});
    vh.AddVert({q.xMax(), q.yMin(), 0}, col, {uv.xMax(), uv.yMin()});
    vh.AddTriangle(s, s + 1, s + 2);
    vh.AddTriangle(s + 2, s + 3, s);
  };
  if (type == Type::Simple) {
    quad(r, {0, 0, 1, 1});
    return;
  }
  float f = std::clamp(fillAmount, 0.0f, 1.0f);
  if (f <= 0) return;
  if (fillMethod == FillMethod::Horizontal) {
    float w = r.width * f;
    // The texture is cut along with the quad, not squeezed: at f = 0.25 from the right, u runs
    // from 0.75 to 1.
    if (fillOrigin == 1)
      quad({r.xMax() - w, r.y, w, r.height}, {1 - f, 0, f, 1});
    else
      quad({r.x, r.y, w, r.height}, {0, 0, f, 1});
    return;
  }
  if (fillMethod == FillMethod::Vertical) {
    float h = r.height * f;
    if (fillOrigin == 1)
      quad({r.x, r.yMax() - h, r.width, h}, {0, 1 - f, 1, f});
    else
      quad({r.x, r.y, r.width, h}, {0, 0, 1, f});
    return;
  }
  // Radial: a fan from the centre, starting at the origin side and sweeping f of a turn.
  static const float kStart[4] = {-90, 0, 90, 180};
  float start = kStart[std::clamp(fillOrigin, 0, 3)] * Mathf::Deg2Rad;
  // Angles grow anticlockwise, hence the minus sign. A clockwise quarter from the bottom runs from
  // -90 to -180 degrees, which is the left side.
  float sweep = f * 2 * Mathf::PI * (fillClockwise ? -1.0f : 1.0f);
  Vector2 c = r.center();
  float hw = r.width / 2, hh = r.height / 2;
  auto onEdge = [&](float a) {
    float ca = std::cos(a), sa = std::sin(a);
    // The nearer side stops the ray: with hw 50 and hh 25 at 45 degrees, t is about 35.4, giving
    // the offset (25, 25). A near-zero cosine or sine yields a huge distance, so the other side
    // wins.
    float t =
        std::min(std::abs(ca) > 1e-6f ? hw / std::abs(ca) : 1e30f, std::abs(sa) > 1e-6f ? hh / std::abs(sa) : 1e30f);
    // On the rectangle's edge exactly: rounding must not put a point (and its texture
    // coordinate) outside, which the renderer refuses.
    return Vector2{std::clamp(c.x + ca * t, r.xMin(), r.xMax()), std::clamp(c.y + sa * t, r.yMin(), r.yMax())};
  };
  auto uvOf = [&](Vector2 p) {
    return Vector2{r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0};
  };
  int segments = std::max(2, static_cast<int>(std::ceil(128 * f)));
  int centre = vh.currentVertCount();
  vh.AddVert({c.x, c.y, 0}, col, {0.5f, 0.5f});
  for (int i = 0; i <= segments; ++i) {
    Vector2 p = onEdge(start + sweep * static_cast<float>(i) / static_cast<float>(segments));
    vh.AddVert({p.x, p.y, 0}, col, uvOf(p));
    // Rim point i is vertex centre + 1 + i, so this joins points i - 1 and i; the first point has
    // no predecessor.
    if (i > 0) vh.AddTriangle(centre, centre + i, centre + i + 1);
  }
}

}  // namespace engine
