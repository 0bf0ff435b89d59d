#pragma once
// Capacities of the stored hash tables, and the default hash and equality of their keys.
//
// A stored table keeps its keys' hash codes and reuses them after it is restored, so a key
// type's default hash must give the same value in every run: integers hash to themselves (64-bit
// ones fold their halves), floats to their bit patterns, strings to the CRC-32 of their bytes,
// enumerations to their underlying value. A type with a member `int32_t GetHashCode() const`
// uses it; any other type falls back to std::hash, which is stable only within one build.
// Specialise EqualityComparer<T> to give a key type a hash of its own.
#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/CRC32.h"

namespace com::zorbel::vornaks {

/// The prime capacities of the stored hash tables.
class HashHelpers {
 public:
  /// The largest capacity an array of pairs may have.
  static constexpr int MaxPrimeArrayLength = 2146435069;
  /// The table of capacities, smallest first.
  static constexpr std::array<int, 104> primes = {
      3,          7,          11,         17,        23,        29,        37,        47,        59,        71,
      89,         107,        131,        163,       197,       239,       293,       353,       431,       521,
      631,        761,        919,        1103,      1327,      1597,      1931,      2333,      2801,      3371,
      4049,       4861,       5839,       7013,      8419,      10103,     12143,     14591,     17519,     21023,
      25229,      30293,      36353,      43627,     52361,     62851,     75431,     90523,     108631,    130363,
      156437,     187751,     225307,     270371,    324449,    389357,    467237,    560689,    672827,    807403,
      968897,     1162687,    1395263,    1674319,   2009191,   2411033,   2893249,   3471899,   4166287,   4999559,
      5999471,    7199369,    8639249,    10367101,  12440537,  14928671,  17914409,  21497293,  25796759,  30956117,
      37147349,   44576837,   53492207,   64190669,  77028803,  92434613,  110921543, 133105859, 159727031, 191672443,
      230006941,  276008387,  331210079,  397452101, 476942527, 572331049, 686797261, 824156741, 988988137, 1186785773,
      1424142949, 1708971541, 2050765853, 2146435069};

  /// The first table capacity of at least `min`, or `min` itself beyond the table. A negative
  /// `min` is an ArgumentException "Arg_HTCapacityOverflow".
  [[nodiscard]] static int GetPrime(int min);
  /// The smallest capacity (3).
  [[nodiscard]] static int GetMinPrime() { return primes[0]; }
  /// The capacity after `oldSize` when a table grows: about twice as large, capped at
  /// MaxPrimeArrayLength.
  [[nodiscard]] static int ExpandPrime(int oldSize);
};

/// The default hash and equality of a type, as the stored tables use them.
template <class T>
struct EqualityComparer {
  /// The run-stable 32-bit hash of a value.
  [[nodiscard]] static int32_t GetHashCode(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      return value ? 1 : 0;
    } else if constexpr (std::is_enum_v<T>) {
      return EqualityComparer<std::underlying_type_t<T>>::GetHashCode(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4) {
      return static_cast<int32_t>(static_cast<std::make_unsigned_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
      auto bits = static_cast<uint64_t>(value);
      return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
    } else if constexpr (std::is_same_v<T, float>) {
      return value == 0 ? 0 : std::bit_cast<int32_t>(value);  // 0 and -0 are equal
    } else if constexpr (std::is_same_v<T, double>) {
      return value == 0 ? 0 : EqualityComparer<uint64_t>::GetHashCode(std::bit_cast<uint64_t>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return CRC32::GetCrc32(std::string_view(value));
    } else if constexpr (requires {
                           { value.GetHashCode() } -> std::convertible_to<int32_t>;
                         }) {
      return static_cast<int32_t>(value.GetHashCode());
    } else {
      return static_cast<int32_t>(static_cast<uint32_t>(std::hash<T>{}(value)));
    }
  }
  /// Whether two values are equal (operator==).
  [[nodiscard]] static bool Equals(const T& a, const T& b) { return a == b; }
};

/// Whether a value is the type's null: an empty pointer or optional. Values of other types are
/// never null.
template <class T>
[[nodiscard]] bool IsNullValue(const T& value) {
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    return value == nullptr;
  } else if constexpr (requires { value.has_value(); }) {
    return !value.has_value();
  } else if constexpr (requires {
                         static_cast<bool>(value);
                         value.get();
                       }) {
    return !static_cast<bool>(value);  // shared_ptr, unique_ptr, engine handles
  } else {
    return false;
  }
}

/// Whether null is a value of the type.
template <class T>
inline constexpr bool IsNullable = std::is_pointer_v<T> || std::is_null_pointer_v<T> || requires(const T& v) {
  v.has_value();
}
|| requires(const T& v) {
  static_cast<bool>(v);
  v.get();
};

}  // namespace com::zorbel::vornaks
