#pragma once
// Small stored groups of two, three or four values, with equality, a hash and a text form.
//
// The items are the stored fields item1 ... item4 (read through Item1() ... Item4()). Items are
// compared with their type's default equality from the first on, and hashed with the default
// hashes h1 ... h4 of SerializableDictionary's keys, in 32-bit wrap-around arithmetic:
//   two items:   (h1 * 33) ^ h2
//   three items: (((h1 * 33) ^ h2) * 33) ^ h3
//   four items:  (((h1 * 33) ^ h2) * 33) ^ (h3 * 33) ^ h4
// The text form is "(item1, item2[, item3[, item4]])".
#include <cstdint>
#include <string>
#include <utility>

#include "framework/CollectionExtensions.h"
#include "framework/HashHelpers.h"

namespace com::zorbel::vornaks {

namespace serializable_tuple_detail {
template <class T>
uint32_t Hash(const T& v) {
  return static_cast<uint32_t>(EqualityComparer<T>::GetHashCode(v));
}
template <class T>
std::string Text(const T& v) {
  return collection_extensions_detail::ToText(v);
}
}  // namespace serializable_tuple_detail

template <class... T>
class SerializableTuple;

/// Two stored values.
template <class T1, class T2>
class SerializableTuple<T1, T2> {
 public:
  T1 item1{};
  T2 item2{};

  SerializableTuple() = default;
  SerializableTuple(T1 i1, T2 i2) : item1(std::move(i1)), item2(std::move(i2)) {}
  virtual ~SerializableTuple() = default;
  SerializableTuple(const SerializableTuple&) = default;
  SerializableTuple& operator=(const SerializableTuple&) = default;

  [[nodiscard]] const T1& Item1() const { return item1; }
  [[nodiscard]] const T2& Item2() const { return item2; }
  /// Whether every item equals the other's; a null other is not equal.
  [[nodiscard]] bool Equals(const SerializableTuple* other) const {
    return other && EqualityComparer<T1>::Equals(item1, other->item1) &&
           EqualityComparer<T2>::Equals(item2, other->item2);
  }
  [[nodiscard]] bool Equals(const SerializableTuple& other) const { return Equals(&other); }
  bool operator==(const SerializableTuple& other) const { return Equals(&other); }
  [[nodiscard]] int32_t GetHashCode() const {
    using serializable_tuple_detail::Hash;
    return static_cast<int32_t>((Hash(item1) * 33u) ^ Hash(item2));
  }
  [[nodiscard]] std::string ToString() const {
    using serializable_tuple_detail::Text;
    return "(" + Text(item1) + ", " + Text(item2) + ")";
  }
};

/// Three stored values.
template <class T1, class T2, class T3>
class SerializableTuple<T1, T2, T3> {
 public:
  T1 item1{};
  T2 item2{};
  T3 item3{};

  SerializableTuple() = default;
  SerializableTuple(T1 i1, T2 i2, T3 i3) : item1(std::move(i1)), item2(std::move(i2)), item3(std::move(i3)) {}
  virtual ~SerializableTuple() = default;
  SerializableTuple(const SerializableTuple&) = default;
  SerializableTuple& operator=(const SerializableTuple&) = default;

  [[nodiscard]] const T1& Item1() const { return item1; }
  [[nodiscard]] const T2& Item2() const { return item2; }
  [[nodiscard]] const T3& Item3() const { return item3; }
  /// Whether every item equals the other's; a null other is not equal.
  [[nodiscard]] bool Equals(const SerializableTuple* other) const {
    return other && EqualityComparer<T1>::Equals(item1, other->item1) &&
           EqualityComparer<T2>::Equals(item2, other->item2) && EqualityComparer<T3>::Equals(item3, other->item3);
  }
  [[nodiscard]] bool Equals(const SerializableTuple& other) const { return Equals(&other); }
  bool operator==(const SerializableTuple& other) const { return Equals(&other); }
  [[nodiscard]] int32_t GetHashCode() const {
    using serializable_tuple_detail::Hash;
    return static_cast<int32_t>((((Hash(item1) * 33u) ^ Hash(item2)) * 33u) ^ Hash(item3));
  }
  [[nodiscard]] std::string ToString() const {
    using serializable_tuple_detail::Text;
    return "(" + Text(item1) + ", " + Text(item2) + ", " + Text(item3) + ")";
  }
};

/// Four stored values.
template <class T1, class T2, class T3, class T4>
class SerializableTuple<T1, T2, T3, T4> {
 public:
  T1 item1{};
  T2 item2{};
  T3 item3{};
  T4 item4{};

  SerializableTuple() = default;
  SerializableTuple(T1 i1, T2 i2, T3 i3, T4 i4)
      : item1(std::move(i1)), item2(std::move(i2)), item3(std::move(i3)), item4(std::move(i4)) {}
  virtual ~SerializableTuple() = default;
  SerializableTuple(const SerializableTuple&) = default;
  SerializableTuple& operator=(const SerializableTuple&) = default;

  [[nodiscard]] const T1& Item1() const { return item1; }
  [[nodiscard]] const T2& Item2() const { return item2; }
  [[nodiscard]] const T3& Item3() const { return item3; }
  [[nodiscard]] const T4& Item4() const { return item4; }
  /// Whether every item equals the other's; a null other is not equal.
  [[nodiscard]] bool Equals(const SerializableTuple* other) const {
    return other && EqualityComparer<T1>::Equals(item1, other->item1) &&
           EqualityComparer<T2>::Equals(item2, other->item2) && EqualityComparer<T3>::Equals(item3, other->item3) &&
           EqualityComparer<T4>::Equals(item4, other->item4);
  }
  [[nodiscard]] bool Equals(const SerializableTuple& other) const { return Equals(&other); }
  bool operator==(const SerializableTuple& other) const { return Equals(&other); }
  [[nodiscard]] int32_t GetHashCode() const {
    using serializable_tuple_detail::Hash;
    return static_cast<int32_t>((((Hash(item1) * 33u) ^ Hash(item2)) * 33u) ^ (Hash(item3) * 33u) ^ Hash(item4));
  }
  [[nodiscard]] std::string ToString() const {
    using serializable_tuple_detail::Text;
    return "(" + Text(item1) + ", " + Text(item2) + ", " + Text(item3) + ", " + Text(item4) + ")";
  }
};

/// Writes the stored items.
template <class J, class... T>
void to_json(J& j, const SerializableTuple<T...>& t) {
  j = J::object();
  j["item1"] = t.item1;
  j["item2"] = t.item2;
  if constexpr (sizeof...(T) >= 3) j["item3"] = t.item3;
  if constexpr (sizeof...(T) >= 4) j["item4"] = t.item4;
}

/// Reads the stored items.
template <class J, class... T>
void from_json(const J& j, SerializableTuple<T...>& t) {
  j.at("item1").get_to(t.item1);
  j.at("item2").get_to(t.item2);
  if constexpr (sizeof...(T) >= 3) j.at("item3").get_to(t.item3);
  if constexpr (sizeof...(T) >= 4) j.at("item4").get_to(t.item4);
}

}  // namespace com::zorbel::vornaks
