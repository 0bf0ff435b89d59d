#include "framework/HashHelpers.h"

#include <algorithm>
#include <cstdint>

#include "framework/SR.h"

namespace com::zorbel::vornaks {

static_assert(HashHelpers::primes.back() == HashHelpers::MaxPrimeArrayLength, "the table ends at the largest length");

int HashHelpers::GetPrime(int min) {
  if (min < 0) throw ArgumentException(SR::Arg_HTCapacityOverflow);
  auto it = std::lower_bound(primes.begin(), primes.end(), min);
  return it == primes.end() ? min : *it;
}

int HashHelpers::ExpandPrime(int oldSize) {
  // Doubling wraps around like 32-bit arithmetic: past the largest length it turns negative,
  // which GetPrime refuses.
  auto newSize = static_cast<int32_t>(2u * static_cast<uint32_t>(oldSize));
  if (static_cast<uint32_t>(newSize) > static_cast<uint32_t>(MaxPrimeArrayLength) && oldSize < MaxPrimeArrayLength)
    return MaxPrimeArrayLength;
  return GetPrime(newSize);
}

}  // namespace com::zorbel::vornaks
