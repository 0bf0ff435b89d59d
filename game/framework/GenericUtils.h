#pragma once
// Number, string, time and sorting helpers of the project's toolbox.
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/Math.h"
#include "engine/core/Regex.h"
#include "framework/FrameworkUtils.h"

/// General helpers (static members only).
class GenericUtils {
 public:
  /// A lower-case ASCII letter followed by an upper-case one.
  static inline const engine::Regex SnakeCaseRegex{"[a-z][A-Z]"};

  /// Components (x first) each drawn from the engine's random range [min, max].
  [[nodiscard]] static engine::Vector3 RandomVector3(float min, float max);
  /// Components (x first) each drawn from the engine's random range [min, max].
  [[nodiscard]] static engine::Vector2 RandomVector2(float min, float max);
  /// The nearest integer, halves away from zero (2.5 → 3, −2.5 → −3).
  [[nodiscard]] static int MidRound(float fVal);
  /// "playerHitCount" → "player_hit_count": "_" between each lower-upper pair, then lower case.
  [[nodiscard]] static std::string ToSnakeCase(const std::string& str);
  /// The time 9 hours later (Japan Standard Time from UTC).
  template <class TimePoint>
  [[nodiscard]] static TimePoint ToJstTime(TimePoint utc) {
    return utc + std::chrono::hours(9);
  }
  /// ((x mod m) + m) mod m: in [0, m) for a positive m; 0 when m is 0.
  [[nodiscard]] static int mod(int x, int m);
  /// r = a − trunc(a / b) × b, plus b when r is negative.
  [[nodiscard]] static float fmod(float a, float b);
  /// A world point as a position on a canvas of the given size, origin at the canvas centre
  /// (through the camera's viewport; the default camera when null).
  [[nodiscard]] static engine::Vector2 ToCanvasPosition(engine::Vector3 worldPos, const engine::Camera* camera,
                                                        engine::Vector2 canvasSize);
  /// Exchanges two values.
  template <class T>
  static void Swap(T& lhs, T& rhs) {
    T tmp = std::move(lhs);
    lhs = std::move(rhs);
    rhs = std::move(tmp);
  }
  /// Stable insertion sort, ascending; null elements (pointers, optionals) before all others.
  template <class T>
  static void InsertSort(std::span<T> a) {
    InsertSort(a, [](const T& x) -> const T& { return x; });
  }
  /// Stable insertion sort by a key, ascending; null keys before all others.
  template <class T, class KeyFn>
  static void InsertSort(std::span<T> a, KeyFn key) {
    for (size_t i = 1; i < a.size(); ++i)
      for (size_t j = i; j > 0 && Greater(key(a[j - 1]), key(a[j])); --j) Swap(a[j - 1], a[j]);
  }
  template <class T>
  static void InsertSort(std::vector<T>& a) {
    InsertSort(std::span<T>(a));
  }
  template <class T, class KeyFn>
  static void InsertSort(std::vector<T>& a, KeyFn key) {
    InsertSort(std::span<T>(a), key);
  }
  /// A deep copy through a binary serialisation (CBOR of the value's JSON form), so that only
  /// serialisable values can be copied; nullopt (with the reason in `error`) when it fails.
  template <class T>
  [[nodiscard]] static std::optional<T> DeepClone(const T& obj, std::string* error = nullptr) {
    try {
      using Json = com::zorbel::vornaks::JsonFor<T>;
      Json j = obj;
      std::vector<std::uint8_t> buffer = Json::to_cbor(j);
      return Json::from_cbor(buffer).template get<T>();
    } catch (const nlohmann::json::exception& e) {
      if (error) *error = e.what();
      return std::nullopt;
    }
  }
  /// A deep copy of a shared object; null gives null.
  template <class T>
  [[nodiscard]] static std::shared_ptr<T> DeepClone(const std::shared_ptr<T>& obj, std::string* error = nullptr) {
    if (!obj) return nullptr;
    auto copy = DeepClone(*obj, error);
    return copy ? std::make_shared<T>(std::move(*copy)) : nullptr;
  }

 private:
  template <class T>
  static bool Greater(const T& a, const T& b) {
    if constexpr (requires {
                    static_cast<bool>(a);
                    *a;
                  } &&
                  !std::is_arithmetic_v<T>) {
      if (!a) return false;  // null is never greater
      if (!b) return true;   // everything else is greater than null
      return *b < *a;
    } else {
      return b < a;
    }
  }
};
