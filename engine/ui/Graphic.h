#pragma once
// UI elements that draw: their vertex streams, the mesh-modifier hook and hit testing.
//
// Each Graphic keeps a mesh (a triangle list of UIVertex in its rectangle's local units). The
// mesh is rebuilt when the element's content changes (colour, size, sprite, text, ...: the
// engine compares them each frame) or when SetVerticesDirty is called; after the element
// fills it, every enabled BaseMeshEffect on the same object may rewrite it, in component
// order. A mesh that did not change is drawn again as it was.
#include <memory>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Color32.h"
#include "engine/render/Sprite.h"

namespace engine {

class Canvas;
class RectTransform;
class RenderContext;

/// One vertex of a UI mesh. uv1 carries data of the element that fills the mesh (text: the
/// glyph atlas page) and must pass through modifiers unchanged.
struct UIVertex {
  Vector3 position;
  Vector3 normal{0, 0, -1};
  Color32 color;
  Vector2 uv0, uv1;
};

/// The vertex stream of a UI element while its mesh is built: vertices and triangle indices.
class VertexHelper {
 public:
  VertexHelper() = default;
  /// Removes every vertex and index.
  void Clear() {
    verts_.clear();
    indices_.clear();
  }
  /// Number of vertices.
  [[nodiscard]] int currentVertCount() const { return static_cast<int>(verts_.size()); }
  /// Number of indices (three per triangle).
  [[nodiscard]] int currentIndexCount() const { return static_cast<int>(indices_.size()); }
  /// Adds a vertex.
  void AddVert(const UIVertex& v) { verts_.push_back(v); }
  /// Adds a vertex from a position, colour and texture coordinate.
  void AddVert(Vector3 position, Color32 color, Vector2 uv0) {
    UIVertex v;
    v.position = position, v.color = color, v.uv0 = uv0;
    verts_.push_back(v);
  }
  /// Adds a triangle of three vertex indices.
  void AddTriangle(int a, int b, int c) { indices_.insert(indices_.end(), {a, b, c}); }
  /// Adds a quad of four vertices (in order around it) as two triangles.
  void AddUIVertexQuad(const UIVertex quad[4]) {
    int start = currentVertCount();
    for (int i = 0; i < 4; ++i) verts_.push_back(quad[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
  }
  /// Replaces nothing: appends triangles given as a list of three vertices each.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    int start = currentVertCount();
    verts_.insert(verts_.end(), stream.begin(), stream.end());
    for (int i = 0; i + 2 < static_cast<int>(stream.size()); i += 3)
      AddTriangle(start + i, start + i + 1, start + i + 2);
  }
  /// The mesh as a triangle list: three vertices per triangle (vertices shared by triangles are
  /// repeated). The output list is cleared first.
  void GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (int i : indices_) stream.push_back(verts_[static_cast<size_t>(i)]);
  }
  /// Copies vertex i into v.
  void PopulateUIVertex(UIVertex& v, int i) const { v = verts_.at(static_cast<size_t>(i)); }
  /// Replaces vertex i.
  void SetUIVertex(const UIVertex& v, int i) { verts_.at(static_cast<size_t>(i)) = v; }
  /// Every vertex.
  [[nodiscard]] const std::vector<UIVertex>& vertices() const { return verts_; }
  /// Every index.
  [[nodiscard]] const std::vector<int>& indices() const { return indices_; }

 private:
  std::vector<UIVertex> verts_;
  std::vector<int> indices_;
};

/// A component that decides whether a pointer position may hit the UI element it sits on
/// (or any element below it in the hierarchy). Returning false lets the press through to what
/// lies behind.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  /// Whether the screen point (pixels, origin bottom left) may hit; eventCamera may be null.
  [[nodiscard]] virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

/// Base of UI elements that draw (images, text labels).
class Graphic : public Component {
 public:
  /// Tint and opacity of the element.
  Color color = Color::white();
  /// Whether the element takes part in pointer hit tests.
  bool raycastTarget = true;

  /// The element's rectangle (added when missing).
  [[nodiscard]] RectTransform* rectTransform() const;
  /// The canvas the element draws on (the nearest ancestor with one), or null.
  [[nodiscard]] Canvas* canvas() const;
  /// Asks for the mesh to be rebuilt before it is next drawn.
  void SetVerticesDirty() { dirty_ = true; }
  /// Same as SetVerticesDirty (layout and material need nothing more).
  void SetAllDirty() { dirty_ = true; }
  /// Whether a screen point (pixels, origin bottom left) hits the element: inside its
  /// rectangle and accepted by every ICanvasRaycastFilter on its object and its ancestors.
  [[nodiscard]] virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;
  /// The mesh as last built (rebuilding first when needed).
  [[nodiscard]] const VertexHelper& mesh();
  /// Rebuilds the mesh now if its content changed or it was marked dirty; true if it did.
  bool Rebuild();
  /// Output pixels per unit of the frame being drawn (text rasterises its glyphs at it).
  static inline float pixelScale = 1;
  /// Draws the mesh as last built, tinted (the renderer calls this after Rebuild).
  void DrawTo(RenderContext& ctx, Color tint) { DrawMesh(ctx, mesh_, tint); }
  /// Multiplier a Selectable's colour transition applies on top of color.
  Color transitionTint = Color::white();

  void Awake() override;
  void OnEnable() override { dirty_ = true; }

 protected:
  friend class RenderSystem;
  /// Fills the mesh (default: the rectangle as one quad in `color`).
  virtual void OnPopulateMesh(VertexHelper& vh);
  /// A digest of everything the mesh depends on; a change triggers a rebuild.
  [[nodiscard]] virtual uint64_t ContentHash() const;
  /// Draws the mesh (default: untextured triangles, or the sprite from mainSprite()).
  virtual void DrawMesh(RenderContext& ctx, const VertexHelper& vh, Color tint);
  /// The picture the mesh's uv0 refers to, or null.
  [[nodiscard]] virtual SpritePtr mainSprite() const { return nullptr; }
  bool dirty_ = true;
  uint64_t hash_ = 0;
  VertexHelper mesh_;
};

/// Base of components that rewrite the vertex stream of the Graphic on their object each time
/// its mesh is rebuilt.
class BaseMeshEffect : public Component {
 public:
  /// Rewrites the stream: read it (GetUIVertexStream), Clear it and add the result back.
  virtual void ModifyMesh(VertexHelper& vh) = 0;
  /// The Graphic on the same object, or null.
  [[nodiscard]] Graphic* graphic() const;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void MarkDirty() const;
};

}  // namespace engine
