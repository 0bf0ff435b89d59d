#pragma once
// What the game knows about the application and the device it runs on.
#include <string>

namespace engine {

/// The platform the game runs on; the desktop player counts as the editor.
enum class RuntimePlatform { Desktop, Android, IPhone };

/// Application and device facts, set at start by the runner (or a test).
class Application {
 public:
  /// The running platform (desktop unless --platform android).
  [[nodiscard]] static RuntimePlatform platform() { return platform_; }
  /// True on the desktop player, which takes the editor's paths.
  [[nodiscard]] static bool isEditor() { return platform_ == RuntimePlatform::Desktop; }
  /// The device's language as a BCP 47 tag ("ja", "en", "zh-Hant", ...).
  [[nodiscard]] static const std::string& systemLanguageTag() { return systemLanguage_; }
  /// Version of the game.
  [[nodiscard]] static const std::string& version() { return version_; }
  /// Identifier of the game.
  [[nodiscard]] static const std::string& identifier() { return identifier_; }
  /// Product name shown to players.
  [[nodiscard]] static const std::string& productName() { return productName_; }
  /// The writable data directory ($XDG_DATA_HOME/velmora or --data-dir).
  [[nodiscard]] static const std::string& persistentDataPath() { return dataPath_; }
  /// Read-only assets of the game.
  [[nodiscard]] static const std::string& assetPath() { return assetPath_; }
  /// Assets the build generates (the sounds); a file found here is used before the one in
  /// assetPath(). Empty: none.
  [[nodiscard]] static const std::string& assetOverlayPath() { return assetOverlayPath_; }
  /// Whether the game is running in a window (false: headless).
  [[nodiscard]] static bool hasWindow() { return hasWindow_; }
  /// Whether the network is reachable (tests may switch it off).
  [[nodiscard]] static bool internetReachable() { return reachable_; }
  /// Asks the application to close at the end of the frame.
  static void Quit() { quitRequested_ = true; }
  /// Whether Quit was called.
  [[nodiscard]] static bool quitRequested() { return quitRequested_; }

  static void SetPlatform(RuntimePlatform p) { platform_ = p; }
  static void SetSystemLanguageTag(std::string tag) { systemLanguage_ = std::move(tag); }
  static void SetPersistentDataPath(std::string path) { dataPath_ = std::move(path); }
  static void SetAssetPath(std::string path) { assetPath_ = std::move(path); }
  static void SetAssetOverlayPath(std::string path) { assetOverlayPath_ = std::move(path); }
  static void SetHasWindow(bool on) { hasWindow_ = on; }
  static void SetInternetReachable(bool on) { reachable_ = on; }
  static void ClearQuit() { quitRequested_ = false; }
  /// The language tag of the process locale (LC_ALL, LC_MESSAGES, LANG), "en" when unset.
  [[nodiscard]] static std::string LanguageTagFromLocale();
  /// $XDG_DATA_HOME/velmora, or ~/.local/share/velmora.
  [[nodiscard]] static std::string DefaultDataPath();

 private:
  static inline RuntimePlatform platform_ = RuntimePlatform::Desktop;
  static inline std::string systemLanguage_ = "en";
  static inline std::string version_ = VELMORA_VERSION;
  static inline std::string identifier_ = "com.velmora.game";
  static inline std::string productName_ = "Velmora";
  static inline std::string dataPath_ = ".";
  static inline std::string assetPath_ = VELMORA_ASSET_DIR;
  static inline std::string assetOverlayPath_ = VELMORA_ASSET_OVERLAY_DIR;
  static inline bool hasWindow_ = false;
  static inline bool reachable_ = true;
  static inline bool quitRequested_ = false;
};

}  // namespace engine
