/*
 * Computes a mesh's bounds and draws it as coloured, optionally textured triangles. MeshRenderer
 * looks up the MeshFilter on its own object at each call, so a mesh swapped between frames shows
 * at the next draw; without a filter or a mesh its bounds are empty and it draws nothing. Draw
 * places the vertices through the transform and turns texture coordinates into texels of the
 * picture's region.
 */
#include "engine/render/Mesh.h"

#include "engine/render/RenderContext.h"

namespace engine {

void Mesh::Clear() {
  vertices.clear();
  triangles.clear();
  uv.clear();
  colors.clear();
  normals.clear();
}

void Mesh::RecalculateNormals() { normals.assign(vertices.size(), Vector3{0, 0, -1}); }

Rect Mesh::bounds() const {
  if (vertices.empty()) return {};
  float x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
  for (auto& v : vertices)
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

Rect MeshRenderer::bounds() const {
  auto* f = gameObject()->GetComponent<MeshFilter>();
  if (!f || !f->sharedMesh) return {};
  Rect b = f->sharedMesh->bounds();
  Vector3 a = transform()->TransformPoint({b.xMin(), b.yMin(), 0}),
          c = transform()->TransformPoint({b.xMax(), b.yMax(), 0});
  return Rect::MinMaxRect(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y));
}

void MeshRenderer::Draw(RenderContext& ctx) {
  auto* f = gameObject()->GetComponent<MeshFilter>();
  if (!f || !f->sharedMesh) return;
  const Mesh& mesh = *f->sharedMesh;
  if (mesh.vertices.empty() || mesh.triangles.size() < 3) return;
  Affine2D m = ctx.LocalToOutput(transform());
  Color tint = color;
  TextureRegion region;
  if (auto mat = sharedMaterial()) {
    tint = tint * mat->color;
    if (SpritePtr tex = mat->mainTexture()) {
      Rect b = mesh.bounds();
      // The picture is asked for at the mesh's output size: 100 units wide at scale 2 asks for
      // 200.
      region = ctx.SpriteTexture(*tex, b.width * m.scaleX(), b.height * m.scaleY());
    }
  }
  std::vector<DrawVertex> verts(mesh.vertices.size());
  for (size_t i = 0; i < verts.size(); ++i) {
    Vector2 p = m.Apply({mesh.vertices[i].x, mesh.vertices[i].y});
    // The attribute lists may be shorter than the vertices: a missing colour is white.
    Color c = (i < mesh.colors.size() ? mesh.colors[i] : Color::white()) * tint;
    Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2{};
    // Texture rows count downwards, hence 1 - uv.y: with src.y 10 and src.h 64, uv.y 1 gives 10
    // and 0 gives 74.
    verts[i] = {p.x, p.y, ToSdl(c), region.src.x + uv.x * float(region.src.w),
                region.src.y + (1 - uv.y) * float(region.src.h)};
  }
  ctx.DrawTriangles(region.texture, region.texWidth, region.texHeight, verts, mesh.triangles, region.picture);
}

}  // namespace engine
