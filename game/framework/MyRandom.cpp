/*
 * Turns uniform engine values into normal samples by the Box-Muller transform and into exponential
 * ones by inverting the distribution function.
 */
#include "framework/MyRandom.h"

#include <cmath>

#include "engine/core/Random.h"

float MyRandom::NextGaussian(float mu, float sigma) {
  constexpr float kTwoPi = 6.2831855f;
  float u1 = engine::Random::value();
  float u2 = engine::Random::value();
  return std::sqrt(-2.0f * std::log(u1)) * std::sin(kTwoPi * u2) * sigma + mu;
}

float MyRandom::NextExp(float lambda) {
  float u = engine::Random::value();
  return -std::log(1.0f - u) / lambda;
}
