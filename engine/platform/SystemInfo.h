#pragma once
// Facts about the device the game runs on, for support mails and account logins.
#include <string>

namespace engine {

/// The device's model, operating system and a stable identifier.
class SystemInfo {
 public:
  /// The device model: the machine's product and vendor names, else its architecture.
  [[nodiscard]] static std::string deviceModel();
  /// The operating system: kernel name and release, then the distribution's pretty name.
  [[nodiscard]] static std::string operatingSystem();
  /// A stable identifier of this device for this game: a digest of the machine id and the
  /// game's identifier (the raw machine id is never handed out); when the machine has no id,
  /// a random one kept in the data directory ("device_id").
  [[nodiscard]] static std::string deviceUniqueIdentifier();
  /// The English name of a language tag as the device reports it ("Japanese",
  /// "ChineseSimplified", ...); "Unknown" for languages it does not name.
  [[nodiscard]] static std::string LanguageName(const std::string& tag);
  /// The name of the device's system language (Application::systemLanguageTag()).
  [[nodiscard]] static std::string systemLanguage();
};

}  // namespace engine
