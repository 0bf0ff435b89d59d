#pragma once
// The settings store: ints, floats and strings by key, kept in memory and in
// DATA_DIR/settings.json ({"int": {...}, "float": {...}, "string": {...}}, keys sorted).
//
// Save() writes atomically; the engine also saves at the end of a frame in which values changed
// (at most once a second) and at quit. A missing file is an empty store; a damaged one (it does
// not parse) is logged, kept aside as settings.json.bad (the earlier damaged copies as .bad.1 and
// .bad.2), and the store starts empty. A file that cannot be read is logged and left as it is: the
// store starts empty and saves nothing in that run. The file never grows beyond what its reader
// takes (kMaxStoreBytes): a value that would make it larger is refused when set, with a log line.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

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
  /// Stores a value; false (logged, nothing changed) when the file could not hold it.
  static bool SetInt(const std::string& key, int value);
  static bool SetFloat(const std::string& key, float value);
  static bool SetString(const std::string& key, const std::string& value);
  /// Whether a value of any kind is stored under the key.
  [[nodiscard]] static bool HasKey(const std::string& key);
  /// Removes the key.
  static void DeleteKey(const std::string& key);
  /// Removes every key.
  static void DeleteAll();
  /// Writes the store to its file now; false (logged) when it could not, or when the file could not
  /// be read at the start of the run (then it is never written over in that run).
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

/// Bytes of a text written as a JSON string by the stores (quotes and escapes included; bytes that
/// are not UTF-8 as the replacement character).
[[nodiscard]] size_t JsonTextBytes(std::string_view text);

}  // namespace engine
