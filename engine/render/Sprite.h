#pragma once
// Sprites: pictures from vector art (SVG) or bitmaps (PNG) in assets/, or from images made
// in code, with a size in world units and a pivot.
//
// A sprite is shared by everything that shows it. SVG art is rasterised by the renderer at the
// size it is drawn on screen and cached there; bitmaps are uploaded once at their own size.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine {

class Texture2D;

/// A picture with a size in world units and a pivot (0..1 within the picture, (0.5, 0.5) centre).
class Sprite {
 public:
  /// The sprite of an asset file (path relative to assets/, or absolute): .svg or .png.
  /// The picture's own size in pixels (SVG: width/height, else the viewBox) divided by
  /// pixelsPerUnit is its size in world units. Sprites are cached by path, pixelsPerUnit and
  /// pivot. Returns null and logs when the file cannot be read.
  [[nodiscard]] static std::shared_ptr<Sprite> Load(const std::string& assetPath, float pixelsPerUnit = 1,
                                                    Vector2 pivot = {0.5f, 0.5f});
  /// A sprite showing a region (in pixels, y from the bottom) of an image made in code.
  [[nodiscard]] static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                                      Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 1);
  /// Registers a sprite under a name, for animation keys and FindByName.
  static void Register(const std::string& name, std::shared_ptr<Sprite> sprite);
  /// A sprite by name: a registered name, else an asset path (tried as given, then with
  /// .svg and .png appended). Null (logged) when nothing matches.
  [[nodiscard]] static std::shared_ptr<Sprite> Find(const std::string& nameOrPath);
  /// Forgets every cached and registered sprite (tests).
  static void ClearCache();

  /// Name: the file name without folder and extension, or the registered name.
  std::string name;
  /// The asset path it was loaded from (empty for sprites made in code).
  [[nodiscard]] const std::string& path() const { return path_; }
  /// Region of the source picture in pixels.
  [[nodiscard]] const Rect& rect() const { return rect_; }
  /// Pivot within the picture, normalised (0, 0) bottom left to (1, 1) top right.
  [[nodiscard]] Vector2 pivot() const { return pivot_; }
  /// Source pixels per world unit.
  [[nodiscard]] float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// Size in world units (rect size / pixelsPerUnit).
  [[nodiscard]] Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
  /// Bounds in the sprite's local units relative to the pivot.
  [[nodiscard]] Rect bounds() const {
    Vector2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
  }
  /// Whether the art is vector art (rasterised at the drawn size).
  [[nodiscard]] bool isVector() const { return vector_; }
  /// The image made in code, for sprites from Create (else null).
  [[nodiscard]] const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  /// Identity used by the renderer's caches.
  [[nodiscard]] uint64_t uid() const { return uid_; }

  Sprite();  // use Load or Create

 private:
  friend class SpriteAssets;
  std::string path_;
  std::string file_;  // resolved file name
  Rect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 1;
  bool vector_ = false;
  std::shared_ptr<Texture2D> texture_;
  uint64_t uid_ = 0;
};

/// A shared sprite reference.
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace engine
