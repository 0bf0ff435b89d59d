#pragma once
// The framework's player id and JSON conversion.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace com::zorbel::vornaks {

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
    nlohmann::ordered_json j = inputClass;
    return j.dump(isIntend ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
  }

  /// The JSON text (byte-order marks at either end removed) read as a T; nullopt when the text is
  /// not JSON, is null or does not fit T (then `error`, when given, receives the reason).
  template <class T>
  [[nodiscard]] static std::optional<T> JsonDeserialize(std::string_view json, std::string* error = nullptr) {
    try {
      auto j = nlohmann::ordered_json::parse(TrimByteOrderMarks(json));
      if (j.is_null()) return std::nullopt;
      return j.template get<T>();
    } catch (const nlohmann::json::exception& e) {
      if (error) *error = e.what();
      return std::nullopt;
    }
  }

  /// The text without the U+FEFF characters at its start and end.
  [[nodiscard]] static std::string_view TrimByteOrderMarks(std::string_view text);
};

}  // namespace com::zorbel::vornaks
