#pragma once
// The files behind sprites, for the renderer's texture cache.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "engine/render/Sprite.h"

namespace engine {

/// Access to the source art of sprites.
class SpriteAssets {
 public:
  /// The SVG document of a vector sprite (empty for others).
  [[nodiscard]] static const std::string& SvgSource(const Sprite& sprite);
  /// Rasterises a vector sprite at a pixel size (RGBA32); null on failure.
  [[nodiscard]] static SDL_Surface* RasteriseSvg(const Sprite& sprite, int width, int height) {
    return RasteriseSvg(sprite.uid(), width, height);
  }
  /// The same, for the sprite of that uid (while its file is registered).
  [[nodiscard]] static SDL_Surface* RasteriseSvg(uint64_t spriteUid, int width, int height);
  /// Part of the picture RasteriseSvg gives at width x height: the pixels of `part` (within
  /// that size), as the whole picture has them (within a level, the rasteriser's rounding);
  /// null on failure or when the document's root cannot be viewed in part (a view stretched
  /// across or down, a size in relative units).
  [[nodiscard]] static SDL_Surface* RasteriseSvgPart(uint64_t spriteUid, int width, int height, const SDL_Rect& part);
  /// Rasterises an SVG document at a pixel size (RGBA32); null on failure. Safe on any thread.
  [[nodiscard]] static SDL_Surface* RasteriseSvgText(const std::string& svg, int width, int height);
  /// The decoded bitmap of a bitmap sprite's file (owned by the cache; RGBA32), or null.
  [[nodiscard]] static SDL_Surface* Bitmap(const Sprite& sprite) { return Bitmap(sprite.uid()); }
  /// The same, for the sprite of that uid.
  [[nodiscard]] static SDL_Surface* Bitmap(uint64_t spriteUid);
  /// Identity of the file behind a sprite (sprites of one file share it), 0 for none.
  [[nodiscard]] static uint64_t FileId(const Sprite& sprite);
  /// A full path for an asset path: absolute paths stay; a file the build generated (in the
  /// asset overlay) comes before the one in the assets.
  [[nodiscard]] static std::string Resolve(const std::string& assetPath);
};

}  // namespace engine
