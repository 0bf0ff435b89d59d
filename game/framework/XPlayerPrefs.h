#pragma once
// The framework's checksummed store of small typed settings.
//
// Values live in memory in six pools (string, float, int, bool, 2- and 3-vectors), keyed without
// regard to ASCII letter case. Save() writes them, when they changed, as one file image
//
//   "SAVE" "DATA" | CRC-32 of the payload (LE) | payload length (LE, signed) | payload
//
// where the payload is the compact JSON of the pools. The same image, Base64-encoded, goes first
// to the engine's settings store under "xplayerprefs.sav_bkdata"; then the file
// "xplayerprefs.sav" is replaced atomically (temporary file, flush, rename), so neither copy can
// be torn. A short, damaged or unreadable file is recovered from that backup; one that cannot be
// read at all is left as it is, and the store saves nothing in that run. The file lives in
// the application's private files directory on Android and in the data directory elsewhere.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/SaveData.h"
#include "engine/core/Math.h"
#include "framework/Singleton.h"

namespace com::zorbel::vornaks {

/// A stored string.
struct UString {
  std::string Key;
  std::string Value;
};
/// A stored float.
struct UFloat {
  std::string Key;
  float Value = 0;
};
/// A stored integer.
struct UInteger {
  std::string Key;
  int32_t Value = 0;
};
/// A stored boolean.
struct UBoolean {
  std::string Key;
  bool Value = false;
};
/// A stored 2-vector.
struct UVector2 {
  std::string Key;
  float ValueX = 0;
  float ValueY = 0;
};
/// A stored 3-vector.
struct UVector3 {
  std::string Key;
  float ValueX = 0;
  float ValueY = 0;
  float ValueZ = 0;
};

/// Hash and equality of keys that ignore ASCII letter case.
struct IgnoreCaseKey {
  size_t operator()(std::string_view key) const;
  bool operator()(std::string_view a, std::string_view b) const;
};

/// A pool: key (letter case ignored) to its entry record.
template <class Entry>
using XPlayerPrefsPool = std::unordered_map<std::string, Entry, IgnoreCaseKey, IgnoreCaseKey>;

/// The in-memory store and its file form.
class XPlayerPrefsSaveModel {
 public:
  XPlayerPrefsPool<UString> strPool;
  XPlayerPrefsPool<UFloat> floatPool;
  XPlayerPrefsPool<UInteger> intPool;
  XPlayerPrefsPool<UBoolean> boolPool;
  XPlayerPrefsPool<UVector2> vector2Pool;
  XPlayerPrefsPool<UVector3> vector3Pool;

  /// Set when the file existed but was short, damaged or unreadable.
  [[nodiscard]] bool IsLoaded() const { return isLoaded; }

  [[nodiscard]] int32_t GetInt(const std::string& key, int32_t defaultValue) const;
  [[nodiscard]] std::string GetString(const std::string& key, const std::string& defaultValue) const;
  [[nodiscard]] bool GetBool(const std::string& key, bool defaultValue) const;
  [[nodiscard]] float GetFloat(const std::string& key, float defaultValue) const;
  [[nodiscard]] engine::Vector2 GetVector2(const std::string& key, engine::Vector2 defaultValue) const;
  [[nodiscard]] engine::Vector3 GetVector3(const std::string& key, engine::Vector3 defaultValue) const;
  /// Store a value; false (nothing changed) when the store would then be too large to save.
  bool SetInt(const std::string& key, int32_t value);
  bool SetString(const std::string& key, const std::string& value);
  bool SetBool(const std::string& key, bool value);
  bool SetFloat(const std::string& key, float value);
  bool SetVector2(const std::string& key, engine::Vector2 value);
  bool SetVector3(const std::string& key, engine::Vector3 value);
  /// Whether any pool holds the key.
  [[nodiscard]] bool HasKey(const std::string& key) const;
  /// Removes the key from every pool.
  void RemoveKey(const std::string& key);
  /// Empties every pool.
  void DeleteAll();
  /// Writes the image to the backup and then to path/fileName when the pools changed; calls
  /// onComplete once written (or once found identical to the last write). A failure is logged and
  /// leaves the store marked changed, so that the next save tries again.
  void Save(const std::string& path, const std::string& fileName, const std::function<void()>& onComplete);
  /// Loads path/fileName, recovering from the backup when the file is short, damaged or unreadable.
  /// A file that cannot be read is left as it is: the store then saves nothing in this run.
  void LoadFromData(const std::string& path, const std::string& fileName);

 private:
  void LoadFromBackup(const std::string& path, const std::string& fileName);
  [[nodiscard]] static std::string EncodeBase64(std::string_view bytes);
  [[nodiscard]] static std::optional<std::string> DecodeBase64(std::string_view text);
  /// The payload of a well-formed image (magic texts, length and CRC); nullopt when damaged.
  [[nodiscard]] static std::optional<std::string_view> CheckImage(std::string_view image);
  /// Takes over the pools of a JSON payload; false (with the reason) when it does not read.
  bool TakePools(std::string_view payload, std::string& error);

  bool isLoaded = false;
  bool isChanged = false;
  std::string savePath;
  std::string saveName;
  int32_t lastCrc = -255;
  static constexpr const char* BK_SUFFIX = "_bkdata";
  bool inFSWrite = false;
  std::string chunkdata;
  // The file could not be read (it is left as it is): nothing is saved in this run.
  bool fileUnreadable = false;
  // What the entries of all pools take in the payload (an upper bound).
  size_t entryBytes = 0;
};

/// The JSON form of the model: the six pools.
void to_json(nlohmann::ordered_json& j, const XPlayerPrefsSaveModel& model);

/// The store's facade (static members only). Every operation loads the store first if needed. A
/// value that would make the store too large to save (its image, and the Base64 of it in the
/// settings file) is refused with a log line, as a failed set.
class XPlayerPrefs {
 public:
  /// Makes sure the store is loaded.
  static void Init();
  /// Stores an int; false after logging when it cannot (a key that is not valid UTF-8).
  static bool TrySetInt(const std::string& key, int32_t value);
  static bool TrySetFloat(const std::string& key, float value);
  static bool TrySetBool(const std::string& key, bool value);
  /// Stores a string; false after logging when the key or the value is not valid UTF-8.
  static bool TrySetString(const std::string& key, const std::string& value);
  static bool TrySetVector2(const std::string& key, engine::Vector2 value);
  static bool TrySetVector3(const std::string& key, engine::Vector3 value);
  static void SetInt(const std::string& key, int32_t value) { (void)TrySetInt(key, value); }
  static void SetFloat(const std::string& key, float value) { (void)TrySetFloat(key, value); }
  static void SetBool(const std::string& key, bool value) { (void)TrySetBool(key, value); }
  static void SetString(const std::string& key, const std::string& value) { (void)TrySetString(key, value); }
  static void SetVector2(const std::string& key, engine::Vector2 value) { (void)TrySetVector2(key, value); }
  static void SetVector3(const std::string& key, engine::Vector3 value) { (void)TrySetVector3(key, value); }
  /// The stored value of that type, or the default.
  [[nodiscard]] static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  [[nodiscard]] static float GetFloat(const std::string& key, float defaultValue = 0);
  [[nodiscard]] static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  [[nodiscard]] static engine::Vector2 GetVector2(const std::string& key, engine::Vector2 defaultValue = {});
  [[nodiscard]] static engine::Vector3 GetVector3(const std::string& key, engine::Vector3 defaultValue = {});
  /// Whether any pool holds the key.
  [[nodiscard]] static bool HasKey(const std::string& key);
  /// Removes the key from every pool.
  static void DeleteKey(const std::string& key);
  /// Empties every pool and saves.
  static void DeleteAll();
  /// Writes the store if it changed, then logs "XPlayerPref Data saved.".
  static void Save();
  /// Forgets the loaded store without saving, as at the start of a new run.
  static void Reset();

 private:
  static constexpr const char* SaveFileName = SaveData::PreferenceFile;
  static std::string GetSaveDirectory();
  static std::string GetSavePath();
  static void PreCheckSaveData();
  template <class Fn>
  static bool TrySet(const std::string& key, const char* what, Fn&& set);

  static inline bool isLoaded = false;
  static inline std::unique_ptr<XPlayerPrefsSaveModel> saveModel;
};

/// Saves the store when the application loses focus while paused, and when it quits.
class XPlayerPrefsAppListener : public SingletonMono<XPlayerPrefsAppListener> {
 public:
  /// Last value of the pause callback.
  bool isPause = false;
  /// Last value of the focus callback.
  bool isFocus = false;

  /// Loads the store.
  void Init();
  /// Saves the store.
  void NormalSave();
  /// Does nothing.
  void HookListener() {}

  void Start() override;
  void OnApplicationPause(bool state) override;
  void OnApplicationFocus(bool state) override;
  void OnApplicationQuit() override;
};

}  // namespace com::zorbel::vornaks
