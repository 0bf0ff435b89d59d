#pragma once
// Mesh effects that recolour the vertices of a UI element (an image or a text label) each time
// the engine rebuilds its mesh: a rainbow across the element, or a blend of the element's own
// colours towards one colour, both along a direction. They run only on rebuilds, not every
// frame; after changing their settings at run time call SetVerticesDirty.
#include <memory>
#include <vector>

#include "engine/render/Color32.h"
#include "engine/ui/Graphic.h"

/// Lends the rainbow effect one shared vertex list, so that rebuilds do not allocate.
///
/// The list is reached through a weak reference; the pool also keeps it alive between uses
/// until Reclaim() lets it go (the list is then freed as soon as nobody holds it, and the next
/// Get() starts a new one).
class UIVerticesPool {
 public:
  /// The shared list while it exists; otherwise a new empty list, which becomes the shared one.
  [[nodiscard]] static std::shared_ptr<std::vector<engine::UIVertex>> Get();
  /// Lets the memory of the shared list be freed once no user holds it.
  static void Reclaim();
  /// The weak reference to the shared list.
  static inline std::weak_ptr<std::vector<engine::UIVertex>> verticesBuffer;

 private:
  static inline std::shared_ptr<std::vector<engine::UIVertex>> kept_;
};

/// Paints a rainbow across the element along a direction: dividingLength hue segments starting
/// at startHue, blended within each segment. The vertices' own colours and alpha are replaced.
class RainbowUIEffect : public engine::BaseMeshEffect {
 public:
  /// Hue of the first colour in turns (only the fractional part matters).
  float startHue = 0;
  /// Direction of the rainbow in degrees, 0 along +x, counter-clockwise.
  float angle = 0;
  /// Number of hue segments (below 1 the mesh is left as it is).
  int dividingLength = 6;

  /// The colour table of dividingLength + 1 entries (the last closes the circle). Rebuilt when
  /// missing, of the wrong length, or when its first entry's hue is not exactly startHue.
  [[nodiscard]] const std::vector<engine::Color>& colors();
  /// Rebuilds the colour table from startHue and dividingLength.
  void createColor();
  /// Asks the element's graphic, if any, to rebuild its mesh.
  void SetVerticesDirty() { MarkDirty(); }
  void ModifyMesh(engine::VertexHelper& vh) override;

  /// The cached colour table.
  std::vector<engine::Color> _colors;

 private:
  /// The first segment i whose far boundary fx[i + 1] is at or past dot; 0 (logged) when none is.
  static int getIndex(float dot, const std::vector<float>& fx);
};

/// Blends each vertex's colour (alpha included) from its own at the near end of the element to
/// `color` at the far end, along a direction.
class DirectionalGradation : public engine::BaseMeshEffect {
 public:
  /// The colour reached at the far end.
  engine::Color32 color{255, 255, 255, 255};
  /// Direction in degrees, 0 along +x, counter-clockwise.
  float angle = 0;

  void ModifyMesh(engine::VertexHelper& vh) override;
};
