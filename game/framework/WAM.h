#pragma once
// Weighted random choice by the alias method: O(n) set-up, O(1) per draw.
#include <vector>

/// An alias table over a list of weights.
class WAM {
 public:
  /// A copy of the caller's weights.
  std::vector<float> weights;
  /// Their sum.
  float wsm = 0;
  /// The scaled weights, then the acceptance threshold of each slot.
  std::vector<float> p;
  /// The alias of each slot.
  std::vector<int> a;

  /// Copies the weights and builds the table.
  explicit WAM(std::vector<float> weightArray);
  /// Builds the table.
  void Setup();
  /// An index drawn with probability proportional to its weight (−1 when there are no weights).
  [[nodiscard]] int SelectOne() const;
};
