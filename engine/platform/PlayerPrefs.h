#pragma once
// The settings store: ints, floats and strings by key, kept in memory and in
// DATA_DIR/settings.json ({"int": {...}, "float": {...}, "string": {...}}).
//
// Save() writes atomically; the engine also saves at the end of a frame in which values changed
// (at most once a second) and at quit. A missing file is an empty store; a damaged one is logged,
// kept aside as settings.json.bad, and the store starts empty.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

/// Key-value settings of the game.
class PlayerPrefs {
 public:
  /// The stored int, or the default when absent or of another kind.
  [[nodiscard]] static int GetInt(const std::string& key, int defaultValue = 0);
  /// The stored float, or the default.
  [[nodiscard]] static float GetFloat(const std::string& key, float defaultValue = 0);
  /// The stored string, or the default.
  [[nodiscard]] static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  /// Whether a value of any kind is stored under the key.
  [[nodiscard]] static bool HasKey(const std::string& key);
  /// Removes the key.
  static void DeleteKey(const std::string& key);
  /// Removes every key.
  static void DeleteAll();
  /// Writes the store to its file now; false (logged) when it could not.
  static bool Save();
  /// Whether values changed since the last successful save.
  [[nodiscard]] static bool dirty();
  /// Loads the store from DATA_DIR/settings.json (the runner calls this at start).
  static void Load(const std::string& dataDir);
  /// The store in the file's shape.
  [[nodiscard]] static nlohmann::ordered_json Snapshot();
  /// Empties the store in memory without touching any file (a new engine run).
  static void Reset();
  /// Path of the file.
  [[nodiscard]] static std::string FilePath();
};

}  // namespace engine
