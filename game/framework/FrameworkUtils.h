#pragma once
// The framework's player id and JSON conversion.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Json.h"

namespace com::zorbel::vornaks {

/// The JSON type a value is written with: the order-keeping one when the value has a conversion to
/// it (so that dictionaries keep their key order), else the plain one (what the library's
/// NLOHMANN_DEFINE_TYPE macros define). Reading works from either.
template <class T>
using JsonFor = std::conditional_t<nlohmann::detail::has_to_json<nlohmann::ordered_json, T>::value,
                                   nlohmann::ordered_json, nlohmann::json>;

/// Framework helpers (static members only).
class FrameworkUtils {
 public:
  /// A random player id kept under "player-uuid" in the settings store: "ios", "android" or
  /// "player" followed by 32 lower-case hexadecimal digits, made once and then returned as stored.
  [[nodiscard]] static std::string GetRandomUserId();

  /// The value as JSON (indented by two spaces when isIntend, else compact). Invalid UTF-8 in
  /// strings is written as U+FFFD.
  template <class T>
  [[nodiscard]] static std::string JsonSerialize(const T& inputClass, bool isIntend) {
    JsonFor<T> j = inputClass;
    return j.dump(isIntend ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  /// The JSON text (byte-order marks at either end removed) read as a T; nullopt when the text is
  /// not JSON, is nested too deep (engine::ParseJson), is null or does not fit T (then `error`,
  /// when given, receives the reason). A document asked for as itself is moved out, not copied.
  template <class T>
  [[nodiscard]] static std::optional<T> JsonDeserialize(std::string_view json, std::string* error = nullptr) {
    auto j = engine::ParseJson<nlohmann::ordered_json>(TrimByteOrderMarks(json), {}, error);
    if (j.is_discarded() || j.is_null()) return std::nullopt;
    if constexpr (std::is_same_v<T, nlohmann::ordered_json>) {
      return std::optional<T>(std::move(j));
    } else {
      try {
        return j.template get<T>();
      } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
      }
    }
  }

  /// The text without the U+FEFF characters at its start and end.
  [[nodiscard]] static std::string_view TrimByteOrderMarks(std::string_view text);
};

}  // namespace com::zorbel::vornaks
