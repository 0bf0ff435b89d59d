#pragma once
// Random distributions over the engine's uniform random values.

/// Random distributions (static members only).
class MyRandom {
 public:
  /// A normal sample: sqrt(−2 ln u1) × sin(2π u2) × sigma + mu (u1 drawn first).
  [[nodiscard]] static float NextGaussian(float mu = 0, float sigma = 1);
  /// An exponential sample of rate lambda: −ln(1 − u) / lambda (mean 1 / lambda).
  [[nodiscard]] static float NextExp(float lambda = 1);
};
