#pragma once
// Rectangles of UI elements: anchors in the parent's rectangle, a position, a size, a pivot.
//
// A RectTransform drives its object's Transform: the transform's local position is the pivot
// point placed by the anchors and anchoredPosition inside the parent's rectangle, so that the
// transform's world position is the element's pivot in world units (a canvas unit is a world
// unit). Layout is applied when the component wakes, before the UI handles input each frame,
// and before drawing; Apply does it at once. When game code moves the Transform itself
// (localPosition), the move is kept: anchoredPosition follows it at the next layout.
#include "engine/core/GameObject.h"
#include "engine/core/Rect.h"

namespace engine {

/// The rectangle of a UI element relative to its parent's rectangle.
class RectTransform : public Component {
 public:
  enum class Axis { Horizontal, Vertical };
  /// Normalised anchor corners in the parent's rectangle ((0, 0) bottom left, (1, 1) top right).
  Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  /// Pivot position relative to the anchor reference point, in units.
  Vector2 anchoredPosition;
  /// Size added to the anchors' span (the size itself when both anchors coincide).
  Vector2 sizeDelta{100, 100};
  /// Normalised pivot within the rectangle ((0.5, 0.5) the centre).
  Vector2 pivot{0.5f, 0.5f};

  /// The rectangle in local units, relative to the pivot.
  [[nodiscard]] Rect rect() const;
  /// Width and height in units.
  [[nodiscard]] Vector2 size() const { return rect().size(); }
  /// Lower-left corner relative to the lower-left anchor.
  [[nodiscard]] Vector2 offsetMin() const;
  /// Upper-right corner relative to the upper-right anchor.
  [[nodiscard]] Vector2 offsetMax() const;
  /// Moves the lower-left corner (keeps the upper-right corner).
  void SetOffsetMin(Vector2 offset);
  /// Moves the upper-right corner (keeps the lower-left corner).
  void SetOffsetMax(Vector2 offset);
  /// Sets the size along one axis keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Sets anchoredPosition and applies the layout at once.
  void SetAnchoredPosition(Vector2 position);
  /// Stretches to fill the parent (anchors 0..1, no offsets).
  void Stretch();
  /// Corners in world units: bottom left, top left, top right, bottom right.
  void GetWorldCorners(Vector3 corners[4]) const;
  /// Whether a world point lies inside the rectangle (rotation and scale included).
  [[nodiscard]] bool ContainsWorldPoint(Vector2 world) const;
  /// Applies the layout of this element and its children now.
  void Apply();
  /// Applies the layout of every element of the loaded scenes, parents before children.
  static void ApplyAll();
  /// The parent's rectangle in its local units (zero size when the parent has none).
  [[nodiscard]] Rect parentRect() const;

  void Awake() override;

 private:
  friend class Canvas;
  void ApplySelf();
  [[nodiscard]] Vector2 AnchorReference() const;
  bool applied_ = false;
  Vector2 lastAnchoredPosition_, lastWritten_;
};

}  // namespace engine
