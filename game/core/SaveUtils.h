#pragma once
// A small file-save utility: a serialiser interface, a JSON serialiser and file helpers.
//
//   JsonSaveSerializer<Progress> serializer;
//   SaveUtils::Save<Progress>(path, progress, [&](const Progress& p) { return serializer.Serialize(p); });
//   auto loaded = SaveUtils::Load<Progress>(path, [&](const auto& bytes) { return serializer.Deserialize(bytes); });
//
// Nothing is thrown: failures are logged and reported through the results. Files are replaced
// atomically, so a crash never leaves a torn save.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/FrameworkUtils.h"

/// Turns values of T into bytes and back.
template <class T>
class ISaveSerializer {
 public:
  virtual ~ISaveSerializer() = default;
  /// The bytes of the value.
  [[nodiscard]] virtual std::vector<uint8_t> Serialize(const T& target) = 0;
  /// The value of the bytes; nullopt when they do not hold a T.
  [[nodiscard]] virtual std::optional<T> Deserialize(const std::vector<uint8_t>& bytes) = 0;
};

/// Values as UTF-8 JSON text without a byte-order mark (T needs to_json / from_json).
template <class T>
class JsonSaveSerializer : public ISaveSerializer<T> {
 public:
  std::vector<uint8_t> Serialize(const T& target) override {
    std::string text = com::zorbel::vornaks::FrameworkUtils::JsonSerialize(target, false);
    return {text.begin(), text.end()};
  }
  std::optional<T> Deserialize(const std::vector<uint8_t>& bytes) override {
    std::string text(bytes.begin(), bytes.end());
    std::string error;
    auto value = com::zorbel::vornaks::FrameworkUtils::JsonDeserialize<T>(text, &error);
    if (!value && !error.empty()) engine::Log::Error("JsonSaveSerializer: " + error);
    return value;
  }
};

/// File helpers (static members only).
class SaveUtils {
 public:
  /// Whether a file exists at the path.
  [[nodiscard]] static bool ExistsSaveData(const std::string& filePath);
  /// The value the deserialiser makes of the file's bytes; nullopt when the file cannot be read or
  /// does not hold the value.
  template <class T>
  [[nodiscard]] static std::optional<T> Load(
      const std::string& filePath, const std::function<std::optional<T>(const std::vector<uint8_t>&)>& deserializer) {
    std::vector<uint8_t> bytes;
    if (!ReadAllBytes(filePath, bytes)) return std::nullopt;
    return deserializer(bytes);
  }
  /// Writes the serialiser's bytes of the value; false when the file could not be written.
  template <class T>
  static bool Save(const std::string& filePath, const T& data,
                   const std::function<std::vector<uint8_t>(const T&)>& serializer) {
    return WriteAllBytes(filePath, serializer(data));
  }
  /// Replaces the file's content with the bytes (atomically); false (logged) on failure.
  static bool WriteAllBytes(const std::string& filePath, const std::vector<uint8_t>& bytes);
  /// Reads the whole file (at most 64 MiB) into bytes; false (logged) on failure.
  static bool ReadAllBytes(const std::string& filePath, std::vector<uint8_t>& bytes);
};
