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
#include <tuple>
#include <utility>

#include "framework/CollectionExtensions.h"
#include "framework/HashHelpers.h"

namespace com::zorbel::vornaks {

namespace serializable_tuple_detail {

/// The stored fields item1 ... itemN.
template <class... T>
struct Fields;
template <class T1, class T2>
struct Fields<T1, T2> {
  T1 item1{};
  T2 item2{};
  auto Tie() { return std::tie(item1, item2); }
  auto Tie() const { return std::tie(item1, item2); }
};
template <class T1, class T2, class T3>
struct Fields<T1, T2, T3> : Fields<T1, T2> {
  T3 item3{};
  auto Tie() { return std::tie(this->item1, this->item2, item3); }
  auto Tie() const { return std::tie(this->item1, this->item2, item3); }
};
template <class T1, class T2, class T3, class T4>
struct Fields<T1, T2, T3, T4> : Fields<T1, T2, T3> {
  T4 item4{};
  auto Tie() { return std::tie(this->item1, this->item2, this->item3, item4); }
  auto Tie() const { return std::tie(this->item1, this->item2, this->item3, item4); }
};

}  // namespace serializable_tuple_detail

/// Two, three or four stored values.
template <class... T>
requires(sizeof...(T) >= 2 && sizeof...(T) <= 4) class SerializableTuple
    : public serializable_tuple_detail::Fields<T...> {
 public:
  SerializableTuple() = default;
  SerializableTuple(T... items) { this->Tie() = std::forward_as_tuple(std::move(items)...); }
  virtual ~SerializableTuple() = default;
  SerializableTuple(const SerializableTuple&) = default;
  SerializableTuple& operator=(const SerializableTuple&) = default;

  [[nodiscard]] const auto& Item1() const { return this->item1; }
  [[nodiscard]] const auto& Item2() const { return this->item2; }
  [[nodiscard]] const auto& Item3() const requires(sizeof...(T) >= 3) { return this->item3; }
  [[nodiscard]] const auto& Item4() const requires(sizeof...(T) >= 4) { return this->item4; }

  /// Whether every item equals the other's, compared from the first on; a null other is not equal.
  [[nodiscard]] bool Equals(const SerializableTuple* other) const {
    if (!other) return false;
    auto mine = this->Tie(), theirs = other->Tie();
    return [&]<size_t... I>(std::index_sequence<I...>) {
      return (EqualityComparer<T>::Equals(std::get<I>(mine), std::get<I>(theirs)) && ...);
    }
    (std::index_sequence_for<T...>{});
  }
  [[nodiscard]] bool Equals(const SerializableTuple& other) const { return Equals(&other); }
  bool operator==(const SerializableTuple& other) const { return Equals(&other); }

  [[nodiscard]] int32_t GetHashCode() const {
    auto items = this->Tie();
    uint32_t h[sizeof...(T)];
    [&]<size_t... I>(std::index_sequence<I...>) {
      ((h[I] = static_cast<uint32_t>(EqualityComparer<T>::GetHashCode(std::get<I>(items)))), ...);
    }
    (std::index_sequence_for<T...>{});
    uint32_t out = (h[0] * 33u) ^ h[1];
    if constexpr (sizeof...(T) == 3) out = (out * 33u) ^ h[2];
    if constexpr (sizeof...(T) == 4) out = (out * 33u) ^ (h[2] * 33u) ^ h[3];
    return static_cast<int32_t>(out);
  }

  /// "(item1, item2, ...)".
  [[nodiscard]] std::string ToString() const {
    std::string out = "(";
    std::apply(
        [&out](const auto&... item) {
          bool first = true;
          ((out += (first ? "" : ", ") + collection_extensions_detail::ToText(item), first = false), ...);
        },
        this->Tie());
    return out + ")";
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
