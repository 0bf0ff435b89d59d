#pragma once
// Small helpers around SDL used by the drawing, text and sound code.
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

namespace engine::sdl {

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
