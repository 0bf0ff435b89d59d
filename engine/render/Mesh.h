#pragma once
// Simple triangle meshes drawn in the world.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

/// Vertices, triangles (three indices each), texture coordinates and colours.
class Mesh {
 public:
  std::string name;
  /// Positions local to the object drawing the mesh.
  std::vector<Vector3> vertices;
  /// Indices into vertices, three per triangle.
  std::vector<int> triangles;
  /// Texture coordinates per vertex ((0, 0) bottom left of the texture); may be empty.
  std::vector<Vector2> uv;
  /// Colours per vertex; empty means white.
  std::vector<Color> colors;
  /// Normals per vertex (kept for game code; drawing is flat).
  std::vector<Vector3> normals;
  /// Removes every vertex, index and attribute.
  void Clear();
  /// Normals of a flat mesh facing the camera (0, 0, -1).
  void RecalculateNormals();
  /// Bounds of the vertices in local units.
  [[nodiscard]] Rect bounds() const;
};

/// Holds the mesh its object draws.
class MeshFilter : public Component {
 public:
  /// The mesh (shared; may be null).
  std::shared_ptr<Mesh> sharedMesh;
  /// The mesh, created empty when there is none.
  [[nodiscard]] std::shared_ptr<Mesh> mesh() {
    if (!sharedMesh) sharedMesh = std::make_shared<Mesh>();
    return sharedMesh;
  }
};

/// Draws the mesh of the MeshFilter on its object, textured by the first material's main
/// texture (if any) and tinted by the material colour times `color`.
class MeshRenderer : public Renderer {
 public:
  /// Tint and opacity.
  Color color = Color::white();

  [[nodiscard]] Rect bounds() const override;

 protected:
  void Draw(RenderContext& ctx) override;
};

}  // namespace engine
