#include "framework/Lock.h"

#include <limits>

Lock::Lock() {
  // Adding one reaches the largest value only from max - 1; that id becomes 0 instead.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  currentId = currentId >= kMax - 1 ? 0 : currentId + 1;
  _id = currentId;
}
