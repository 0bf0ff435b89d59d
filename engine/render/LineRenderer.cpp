/*
 * Turns a list of points into a band of triangles. Draw brings the points to world space, measures
 * the distance along them and sets a pair of vertices across the line at each one, which
 * neighbouring segments share so that joints have no gap. Width and colour follow that distance,
 * not the point's index. No geometry is kept: each Draw builds it from the points as they are
 * then.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/RenderContext.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " outside 0.." +
               std::to_string(positionCount() - 1));
    return;
  }
  positions[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return positions[static_cast<size_t>(index)];
}

Rect LineRenderer::bounds() const {
  if (positions.empty()) return {};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  float half = std::max(startWidth, endWidth) / 2;
  for (Vector3 p : positions) {
    Vector3 w = useWorldSpace ? p : transform()->TransformPoint(p);
    x0 = std::min(x0, w.x - half), x1 = std::max(x1, w.x + half), y0 = std::min(y0, w.y - half),
    y1 = std::max(y1, w.y + half);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

void LineRenderer::Draw(RenderContext& ctx) {
  size_t n = positions.size();
  if (n < 2) return;
  std::vector<Vector2> pts;
  pts.reserve(n + 1);
  for (Vector3 p : positions) {
    Vector3 w = useWorldSpace ? p : transform()->TransformPoint(p);
    pts.emplace_back(w.x, w.y);
  }
  // The copy of the first point makes the closing segment count in the length: 4 points give 5
  // vertex pairs and 4 segments.
  if (loop) pts.push_back(pts.front());
  std::vector<float> along(pts.size(), 0);
  for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + Vector2::Distance(pts[i], pts[i - 1]);
  // Points all in one place have length 0; dividing by 1 keeps t at 0 instead of NaN.
  float total = along.back() > 0 ? along.back() : 1;
  Color tint = Color::white();
  if (auto mat = sharedMaterial()) tint = mat->color;
  std::vector<DrawVertex> verts;
  std::vector<int> idx;
  auto dirOf = [](Vector2 a, Vector2 b) {
    Vector2 d = b - a;
    float m = d.magnitude();
    return m > 1e-6f ? d / m : Vector2{1, 0};
  };
  for (size_t i = 0; i < pts.size(); ++i) {
    float t = along[i] / total;
    float half = (startWidth + (endWidth - startWidth) * t) / 2;
    Vector2 dIn = i > 0 ? dirOf(pts[i - 1], pts[i]) : dirOf(pts[i], pts[i + 1]);
    Vector2 dOut = i + 1 < pts.size() ? dirOf(pts[i], pts[i + 1]) : dIn;
    // Both ends of a loop are the same point, so both take the directions of the last and the
    // first segment and are mitred alike.
    if (loop && (i == 0 || i + 1 == pts.size())) dIn = dirOf(pts[pts.size() - 2], pts[0]), dOut = dirOf(pts[0], pts[1]);
    Vector2 nIn{-dIn.y, dIn.x}, nOut{-dOut.y, dOut.x};
    Vector2 miter = nIn + nOut;
    float mm = miter.magnitude();
    // Where the line turns straight back the two normals cancel out, and the incoming one is used.
    miter = mm > 1e-6f ? miter / mm : nIn;
    float cosHalf = miter.x * nIn.x + miter.y * nIn.y;
    // Dividing by the cosine of half the turn keeps the width through a joint: at 90 degrees
    // cosHalf is 0.707, so a half width of 5 reaches 7.07.
    float len = half / std::max(cosHalf, 0.5f);  // miter limit of 2
    Color c = Color::Lerp(startColor, endColor, t) * tint;
    SDL_Color sc = ToSdl(c);
    Vector2 a = ctx.view.Apply(pts[i] + miter * len), b = ctx.view.Apply(pts[i] - miter * len);
    verts.push_back({a.x, a.y, sc, 0, 0});
    verts.push_back({b.x, b.y, sc, 0, 0});
    if (i > 0) {
      int k = static_cast<int>(2 * i);
      // For i = 1 this gives triangles 0 1 2 and 2 1 3, which share the edge 1-2.
      idx.insert(idx.end(), {k - 2, k - 1, k, k, k - 1, k + 1});
    }
  }
  ctx.DrawTriangles(nullptr, 0, 0, verts, idx);
}

}  // namespace engine
