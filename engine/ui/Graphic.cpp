/*
 * Builds, draws and hit-tests the mesh of a UI element. Rebuild refills the cached mesh when the
 * content hash differs or the graphic was marked dirty, then lets the enabled mesh effects alter
 * it. DrawMesh maps local vertices to output pixels and their uvs to texels of the sprite's
 * region. Effects mark their graphic dirty themselves, since the hash here does not cover them.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/render/RenderContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiHash.h"

namespace engine {

// Adds the component when it is missing, so even this const getter can change the object.
RectTransform* Graphic::rectTransform() const {
  auto* rt = gameObject()->GetComponent<RectTransform>();
  return rt ? rt : gameObject()->AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const { return gameObject()->GetComponentInParent<Canvas>(); }

void Graphic::Awake() { (void)rectTransform(); }

uint64_t Graphic::ContentHash() const {
  using namespace uihash;
  return Mix(Mix(kSeed, color), rectTransform()->rect());
}

bool Graphic::Rebuild() {
  uint64_t h = ContentHash();
  if (!dirty_ && h == hash_) return false;
  mesh_.Clear();
  OnPopulateMesh(mesh_);
  // Effects work on the same mesh in turn, each seeing what the one before it left.
  for (auto* effect : gameObject()->GetComponents<BaseMeshEffect>())
    if (effect->enabled()) effect->ModifyMesh(mesh_);
  // This is the hash from before the mesh was filled, so content changed during the build is
  // noticed at the next Rebuild.
  hash_ = h;
  dirty_ = false;
  return true;
}

const VertexHelper& Graphic::mesh() {
  Rebuild();
  return mesh_;
}

// One quad over the rect, v = 1 at its top edge. The indices 0 to 3 rely on an empty mesh, which
// Rebuild ensures.
void Graphic::OnPopulateMesh(VertexHelper& vh) {
  Rect r = rectTransform()->rect();
  Color32 c = Color32::FromColor(color);
  vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0});
  vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1});
  vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1});
  vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

void Graphic::DrawMesh(RenderContext& ctx, const VertexHelper& vh, Color tint) {
  const auto& src = vh.vertices();
  if (src.empty() || vh.indices().empty()) return;
  // Wholly clear (a flash waiting for its cue): nothing to draw, no picture to make.
  if (std::none_of(src.begin(), src.end(), [tint](const UIVertex& v) { return ToSdl(v.color.ToColor() * tint).a > 0; }))
    return;
  Affine2D m = ctx.LocalToOutput(transform());
  TextureRegion region;
  if (SpritePtr s = mainSprite()) {
    // The sprite's whole picture spans the uv range 0..1: find its size on screen.
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f, u0 = 1e30f, u1 = -1e30f, v0 = 1e30f, v1 = -1e30f;
    for (auto& v : src) {
      x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
      y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
      u0 = std::min(u0, v.uv0.x), u1 = std::max(u1, v.uv0.x), v0 = std::min(v0, v.uv0.y), v1 = std::max(v1, v.uv0.y);
    }
    // A mesh 50 wide showing u from 0.25 to 0.75 gives 50 / 0.5 = 100 for the whole picture. A
    // span near zero would blow up the division, so the mesh's own width is used.
    float w = u1 - u0 > 1e-4f ? (x1 - x0) / (u1 - u0) : x1 - x0;
    float h = v1 - v0 > 1e-4f ? (y1 - y0) / (v1 - v0) : y1 - y0;
    region = ctx.SpriteTexture(*s, w * m.scaleX(), h * m.scaleY());
    if (!region.drawable()) return;
  }
  std::vector<DrawVertex> verts(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    const UIVertex& v = src[i];
    Vector2 p = m.Apply({v.position.x, v.position.y});
    // v runs upwards while texture rows run downwards, so v = 1 lands on the region's first row.
    verts[i] = {p.x, p.y, ToSdl(v.color.ToColor() * tint), region.src.x + v.uv0.x * float(region.src.w),
                region.src.y + (1 - v.uv0.y) * float(region.src.h)};
  }
  ctx.DrawTriangles(region.texture, region.texWidth, region.texHeight, verts, vh.indices(), region.picture);
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
  if (!raycastTarget || !isActiveAndEnabled()) return false;
  Canvas* c = canvas();
  // Without a canvas the graphic is treated as overlay, and the default screen mapping is used
  // instead of the event camera.
  bool overlay = !c || c->renderMode == RenderMode::ScreenSpaceOverlay;
  Vector3 sp{screenPoint.x, screenPoint.y, 10};
  Vector3 world = overlay || !eventCamera ? Camera::DefaultScreenToWorld(sp) : eventCamera->ScreenToWorldPoint(sp);
  if (!rectTransform()->ContainsWorldPoint({world.x, world.y})) return false;
  // Enabled filters on this object and on every ancestor are asked, and a single refusal rejects
  // the hit.
  for (Transform* t = transform(); t; t = t->parent())
    for (auto& comp : t->gameObject()->components())
      if (auto* f = dynamic_cast<const ICanvasRaycastFilter*>(comp.get()); f && comp->enabled())
        if (!f->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
  return true;
}

Graphic* BaseMeshEffect::graphic() const { return gameObject()->GetComponent<Graphic>(); }

void BaseMeshEffect::MarkDirty() const {
  if (Graphic* g = graphic()) g->SetVerticesDirty();
}

// Switching an effect on or off changes what Rebuild applies but not the hash, so the mesh has to
// be marked.
void BaseMeshEffect::OnEnable() { MarkDirty(); }
void BaseMeshEffect::OnDisable() { MarkDirty(); }
void BaseMeshEffect::OnDestroy() { MarkDirty(); }

}  // namespace engine
