#include "framework/WAM.h"

#include <cmath>

#include "engine/core/Random.h"

WAM::WAM(std::vector<float> weightArray) : weights(std::move(weightArray)), p(weights.size()), a(weights.size()) {
  Setup();
}

void WAM::Setup() {
  const size_t n = weights.size();
  a.assign(n, 0);
  p.resize(n);
  wsm = 0;
  for (float w : weights) wsm += w;
  for (size_t i = 0; i < n; ++i) p[i] = weights[i] * static_cast<float>(n) / wsm;
  // One index array holds two stacks: the small one grows from the front, the large one from the
  // back (its top is the last index pushed).
  std::vector<int> stack(n);
  size_t small = 0;  // number of small entries
  size_t large = n;  // position of the large stack's top
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 1)
      stack[small++] = static_cast<int>(i);
    else
      stack[--large] = static_cast<int>(i);
  }
  while (small > 0 && large < n) {
    int s = stack[--small];
    int l = stack[large];
    a[s] = l;
    p[l] = p[l] + p[s] - 1;
    if (p[l] < 1) {
      ++large;
      stack[small++] = l;
    }
  }
}

int WAM::SelectOne() const {
  const size_t n = p.size();
  if (n == 0) return -1;
  constexpr int kSteps = 1 << 24;
  float u = static_cast<float>(engine::Random::Range(0, kSteps)) / static_cast<float>(kSteps);  // [0, 1)
  float x = u * static_cast<float>(n);
  auto i = static_cast<size_t>(std::floor(x));
  if (i >= n) i = n - 1;
  return x - static_cast<float>(i) < p[i] ? static_cast<int>(i) : a[i];
}
