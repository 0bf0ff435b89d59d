#pragma once
// Base of every component that draws in the world, and the materials they draw with.
//
// World drawing order: by sortingLayer, then sortingOrder, then farther from the camera
// (larger z) first, then creation order. Screen-space UI canvases draw after the world.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Rect.h"
#include "engine/render/Sprite.h"

namespace engine {

class RenderContext;

/// Colour and named textures a renderer draws with ("_MainTex" is the main texture).
class Material {
 public:
  std::string name;
  /// Tint multiplied into everything drawn with the material.
  Color color = Color::white();
  /// Sets a named texture (a sprite's whole picture).
  void SetTexture(const std::string& property, SpritePtr texture) { textures_[property] = std::move(texture); }
  /// A named texture, or null.
  [[nodiscard]] SpritePtr GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
  }
  /// The "_MainTex" texture.
  [[nodiscard]] SpritePtr mainTexture() const { return GetTexture("_MainTex"); }
  /// A copy with the same colour and textures.
  [[nodiscard]] std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

 private:
  std::map<std::string, SpritePtr> textures_;
};

/// Sets "color.r", "color.g", "color.b" or "color.a" of a colour from an animation key; false
/// for any other property.
bool ApplyColorProperty(Color& color, const std::string& property, float value);

/// A component that draws in the world through the main camera.
class Renderer : public Component {
 public:
  /// Coarse drawing order (higher draws later, on top).
  int sortingLayer = 0;
  /// Drawing order within a layer (higher draws later, on top).
  int sortingOrder = 0;
  /// Materials; entry 0 is the one drawn with (renderers that need none ignore them).
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  /// The first material, or null.
  [[nodiscard]] std::shared_ptr<Material> sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
  }
  /// World-space bounds of what is drawn (empty when nothing is).
  [[nodiscard]] virtual Rect bounds() const { return {}; }

 protected:
  friend class RenderSystem;
  /// Draws into the frame being rendered.
  virtual void Draw(RenderContext& ctx) = 0;
};

}  // namespace engine
