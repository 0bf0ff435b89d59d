#pragma once
// Small helpers around SDL used by the drawing, text and sound code.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <vector>

#include "engine/platform/SharedLibrary.h"

namespace engine::sdl {

// SDL2_image (the vector art's rasteriser, the pictures' decoders and encoders), opened with the
// first picture decoded or made: a run that draws nothing never maps it or its codecs.
// clang-format off
#define SDL_IMAGE_FUNCTIONS(X) \
  X(Load, IMG_Load_RW) \
  X(LoadSvg, IMG_LoadSVG_RW) \
  X(LoadSizedSvg, IMG_LoadSizedSVG_RW) \
  X(LoadPng, IMG_LoadPNG_RW) \
  X(LoadJpg, IMG_LoadJPG_RW) \
  X(SavePng, IMG_SavePNG_RW) \
  X(SaveJpg, IMG_SaveJPG_RW)
// clang-format on
VELMORA_LIBRARY_API(ImageApi, SDL_IMAGE_FUNCTIONS)
/// SDL2_image's functions; null (logged once) when the library cannot be loaded.
[[nodiscard]] const ImageApi* Image();

/// An SDL_RWops that appends everything written to a byte vector; SDL_RWclose frees it.
[[nodiscard]] SDL_RWops* VectorWriter(std::vector<uint8_t>& out);
/// An SDL_RWops reading from memory the caller keeps alive.
[[nodiscard]] inline SDL_RWops* MemoryReader(const void* data, size_t size) {
  return SDL_RWFromConstMem(data, static_cast<int>(size));
}
/// A surface converted to RGBA bytes (R, G, B, A in memory); the input is freed. Null on failure.
[[nodiscard]] SDL_Surface* ToRGBA32(SDL_Surface* surface);
/// Initialises SDL without any subsystem (safe to call repeatedly).
void InitCore();

}  // namespace engine::sdl
