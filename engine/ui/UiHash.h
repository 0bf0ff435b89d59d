#pragma once
// Digest helpers for the UI's change detection.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Rect.h"

namespace engine::uihash {

/// Mixes a 64-bit value into a digest (FNV-1a over its bytes).
inline uint64_t Mix(uint64_t h, uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= (v >> (i * 8)) & 0xFF;
    h *= 1099511628211ull;
  }
  return h;
}
inline uint64_t Mix(uint64_t h, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return Mix(h, uint64_t(bits));
}
inline uint64_t Mix(uint64_t h, std::string_view s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return Mix(h, uint64_t(s.size()));
}
inline uint64_t Mix(uint64_t h, Color c) { return Mix(Mix(Mix(Mix(h, c.r), c.g), c.b), c.a); }
inline uint64_t Mix(uint64_t h, Rect r) { return Mix(Mix(Mix(Mix(h, r.x), r.y), r.width), r.height); }
constexpr uint64_t kSeed = 1469598103934665603ull;

}  // namespace engine::uihash
