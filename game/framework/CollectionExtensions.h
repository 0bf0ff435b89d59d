#pragma once
// Text forms of collections, a dictionary lookup with a default, set picks and ForEach.
#include <charconv>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace collection_extensions_detail {
/// The text form of a value: strings as they are, booleans "True"/"False", numbers in their
/// shortest form that reads back to the same value, anything else through its stream output.
template <class T>
std::string ToText(const T& v) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(v));
  } else if constexpr (std::is_same_v<T, bool>) {
    return v ? "True" : "False";
  } else if constexpr (std::is_same_v<T, char>) {
    return std::string(1, v);
  } else if constexpr (std::is_arithmetic_v<T>) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
  } else {
    std::ostringstream out;
    out << v;
    return out.str();
  }
}
}  // namespace collection_extensions_detail

/// Text of a sequence.
class ArrayExtentions {
 public:
  /// "[" + the elements joined with ", " + "]"; string elements in double quotes.
  template <class C>
  [[nodiscard]] static std::string ToString(const C& collection) {
    using T = std::remove_cvref_t<decltype(*std::begin(collection))>;
    std::string out = "[";
    bool first = true;
    for (const auto& e : collection) {
      if (!first) out += ", ";
      first = false;
      if constexpr (std::is_same_v<T, std::string>)
        out += "\"" + e + "\"";
      else
        out += collection_extensions_detail::ToText(e);
    }
    return out + "]";
  }
};

/// Dictionary helpers.
class DictionaryExtensions {
 public:
  /// "{" + "'key': value" entries joined with ", " + "}", in the dictionary's order.
  template <class M>
  [[nodiscard]] static std::string ToString(const M& dictionary) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : dictionary) {
      if (!first) out += ", ";
      first = false;
      out += "'" + collection_extensions_detail::ToText(key) + "': " + collection_extensions_detail::ToText(value);
    }
    return out + "}";
  }
  /// The value under the key, or the default.
  template <class M, class K, class V>
  [[nodiscard]] static typename M::mapped_type Get(const M& self, const K& key, const V& defaultValue) {
    auto it = self.find(key);
    return it == self.end() ? typename M::mapped_type(defaultValue) : it->second;
  }
};

/// Set helpers; an empty set is an error (logged, nullopt).
class HashSetExtensions {
 public:
  /// The first element in enumeration order.
  template <class S>
  [[nodiscard]] static std::optional<typename S::value_type> First(const S& set) {
    if (set.empty()) {
      engine::Log::Error("set must have at least one element.");
      return std::nullopt;
    }
    return *set.begin();
  }
  /// The element at a uniformly drawn position of the enumeration order.
  template <class S>
  [[nodiscard]] static std::optional<typename S::value_type> Choice(const S& set) {
    if (set.empty()) {
      engine::Log::Error("Index is out of bound.");
      return std::nullopt;
    }
    auto it = set.begin();
    std::advance(it, engine::Random::Range(0, static_cast<int>(set.size())));
    return *it;
  }
};

/// Sequence helpers.
class IEnumerableExtensions {
 public:
  /// Calls the action on each element in order.
  template <class C, class F>
  static void ForEach(const C& source, F&& action) {
    for (const auto& e : source) action(e);
  }
};
