#pragma once
// A polyline drawn as a band of varying width and colour.
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

/// Draws a band through its points; width and colour blend from start to end along its length.
class LineRenderer : public Renderer {
 public:
  /// The points (world units when useWorldSpace, else local to the transform).
  std::vector<Vector3> positions;
  /// Width at the first and the last point, in world units.
  float startWidth = 10, endWidth = 10;
  /// Colour at the first and the last point.
  Color startColor = Color::white(), endColor = Color::white();
  /// Points are world positions (true) or local to the transform (false).
  bool useWorldSpace = true;
  /// Joins the last point back to the first.
  bool loop = false;

  /// Number of points.
  [[nodiscard]] int positionCount() const { return static_cast<int>(positions.size()); }
  /// Sets the number of points (new points are at the origin).
  void positionCount(int count) { SetPositionCount(count); }
  /// Sets the number of points (new points are at the origin; below 0 counts as 0).
  void SetPositionCount(int count);
  /// Sets point i; an index outside the points logs and changes nothing.
  void SetPosition(int index, Vector3 position);
  /// Point i (the origin outside the range).
  [[nodiscard]] Vector3 GetPosition(int index) const;
  /// Replaces every point.
  void SetPositions(const std::vector<Vector3>& points) { positions = points; }
  /// Sets both widths.
  void SetWidth(float start, float end) { startWidth = start, endWidth = end; }
  /// Sets both colours.
  void SetColors(Color start, Color end) { startColor = start, endColor = end; }

  [[nodiscard]] Rect bounds() const override;

 protected:
  void Draw(RenderContext& ctx) override;
};

}  // namespace engine
