/*
 * Recolours a UI mesh by position: each vertex is projected on a direction, and its place between
 * the smallest and largest projection decides its colour. Both effects read the triangle stream,
 * change only colours and write it back in place of the old mesh. The rainbow borrows the pooled
 * list and caches its colour table; the gradation uses a local list.
 */
#include "ui/UIMeshEffects.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "framework/CollectionExtensions.h"
#include "ui/ColorHSV.h"

using engine::Color;
using engine::Color32;
using engine::UIVertex;

namespace {

// Degrees to radians in single precision.
constexpr float kDegToRad = 0.017453292f;

// The projections of a vertex list on a direction: the direction and the extreme values.
struct Extent {
  float dx, dy;
  float smallest = std::numeric_limits<float>::max();
  // Not min(), which is the smallest positive float and would remain the maximum if every
  // projection were negative.
  float largest = std::numeric_limits<float>::lowest();
  [[nodiscard]] float Of(const UIVertex& v) const { return v.position.x * dx + v.position.y * dy; }
};

Extent Measure(const std::vector<UIVertex>& list, float angle) {
  Extent e{std::cos(angle * kDegToRad), std::sin(angle * kDegToRad)};
  for (const UIVertex& v : list) {
    float p = e.Of(v);
    e.smallest = std::min(e.smallest, p);
    e.largest = std::max(e.largest, p);
  }
  return e;
}

// Equal ends give 0 instead of a division by zero.
float InverseLerp(float a, float b, float value) { return a != b ? engine::Mathf::Clamp01((value - a) / (b - a)) : 0; }

}  // namespace

// ---- UIVerticesPool ----

std::shared_ptr<std::vector<UIVertex>> UIVerticesPool::Get() {
  if (auto list = verticesBuffer.lock()) return list;
  auto list = std::make_shared<std::vector<UIVertex>>();
  verticesBuffer = list;
  // Without this strong reference the list would die when the effect's own pointer goes out of
  // scope.
  kept_ = list;
  return list;
}

void UIVerticesPool::Reclaim() { kept_.reset(); }

// ---- RainbowUIEffect ----

const std::vector<Color>& RainbowUIEffect::colors() {
  bool rebuild = _colors.empty() || static_cast<int>(_colors.size()) != dividingLength + 1;
  if (!rebuild) {
    float h = 0, s = 0, v = 0;
    ColorHSV::RGBToHSV(_colors.front(), h, s, v);
    rebuild = h != startHue;
  }
  if (rebuild) createColor();
  return _colors;
}

void RainbowUIEffect::createColor() {
  _colors.clear();
  for (int i = 0; i <= dividingLength; ++i) {
    // A start hue of 0.5 with 4 segments gives 0.5, 0.75, 1, 0.25, 0.5; subtracting the floor also
    // turns -0.25 into 0.75.
    float h = startHue - std::floor(startHue) + (1.0f / static_cast<float>(dividingLength)) * static_cast<float>(i);
    if (h > 1) h -= 1;
    _colors.push_back(ColorHSV::HSVToRGB(h, 1, 1));
  }
}

int RainbowUIEffect::getIndex(float dot, const std::vector<float>& fx) {
  for (size_t i = 0; i + 1 < fx.size(); ++i)
    if (dot <= fx[i + 1]) return static_cast<int>(i);
  engine::Log::Error("Error: dot: " + collection_extensions_detail::ToText(dot));
  return 0;
}

void RainbowUIEffect::ModifyMesh(engine::VertexHelper& vh) {
  if (dividingLength < 1) return;  // no segment to paint
  std::shared_ptr<std::vector<UIVertex>> list = UIVerticesPool::Get();
  vh.GetUIVertexStream(*list);
  Extent e = Measure(*list, angle);
  if (list->empty() || e.smallest == e.largest) return;
  std::vector<float> fx(static_cast<size_t>(dividingLength) + 1);
  for (int s = 0; s <= dividingLength; ++s)
    fx[static_cast<size_t>(s)] = (e.largest - e.smallest) * static_cast<float>(s) / static_cast<float>(dividingLength);
  const std::vector<Color>& table = colors();
  for (UIVertex& v : *list) {
    // With projections from -30 to 30 and 6 segments, fx is 0, 10 up to 60. A vertex at -5 has
    // offset 25, so segment 2 and t 0.5. An offset of 10 belongs to segment 0 with t 1, which is
    // the colour segment 1 starts with.
    float o = e.Of(v) - e.smallest;
    auto i = static_cast<size_t>(getIndex(o, fx));
    float t = InverseLerp(fx[i], fx[i + 1], o);
    v.color = Color32::Lerp(Color32::FromColor(table[i]), Color32::FromColor(table[i + 1]), t);
  }
  vh.Clear();
  vh.AddUIVertexTriangleStream(*list);
}

// ---- DirectionalGradation ----

void DirectionalGradation::ModifyMesh(engine::VertexHelper& vh) {
  std::vector<UIVertex> list;
  vh.GetUIVertexStream(list);
  Extent e = Measure(list, angle);
  if (list.empty() || e.smallest == e.largest) return;
  for (UIVertex& v : list) v.color = Color32::Lerp(v.color, color, InverseLerp(e.smallest, e.largest, e.Of(v)));
  vh.Clear();
  vh.AddUIVertexTriangleStream(list);
}
