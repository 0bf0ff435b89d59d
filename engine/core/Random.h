#pragma once
// The one seedable random source of the engine.
#include <cstdint>
#include <random>

namespace engine {

/// Seedable pseudo-random numbers; the headless runner seeds it so that runs repeat.
class Random {
 public:
  /// Reseeds the generator.
  static void InitState(uint32_t seed) { gen().seed(seed); }
  /// A float in [a, b], both ends possible.
  static float Range(float a, float b) {
    constexpr uint32_t kSteps = 1u << 24;
    uint32_t r = std::uniform_int_distribution<uint32_t>(0, kSteps)(gen());
    return a + (b - a) * (static_cast<float>(r) / static_cast<float>(kSteps));
  }
  /// An int in [a, b): b is never drawn (a when b <= a).
  static int Range(int a, int b) {
    if (b <= a) return a;
    return std::uniform_int_distribution<int>(a, b - 1)(gen());
  }
  /// A float in [0, 1].
  static float value() { return Range(0.0f, 1.0f); }
  /// The generator (for shuffles and distributions).
  static std::mt19937& gen() {
    static std::mt19937 g(12345);
    return g;
  }
};

}  // namespace engine
