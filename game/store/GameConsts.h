#pragma once
// The application's identity and store links, and the publisher's service settings they are
// made from (ASSET_DIR/services/publisher.json, read on first use; a missing or damaged file
// leaves the built-in defaults).
#include <string>

/// Identity and store links of the game (static members only).
class GameConsts {
 public:
  /// The publisher's service settings.
  struct Settings {
    /// Base address of the publisher's web service ("https://host"); empty: none.
    std::string serviceHost;
    /// The publisher's web site root address.
    std::string webSite = "https://www.velmora.example/";
    /// The Android store's details link, completed by the bundle identifier.
    std::string androidStoreDetails = "market://details?id=";
    /// The iOS store's application link, completed by the store identifier.
    std::string iosAppLink = "itms-apps://itunes.apple.com/app/id";
    /// The iOS store's user-reviews page, before its query.
    std::string iosReviewPage = "https://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews";
    /// The iOS store identifier; the built-in placeholder is "1122334455".
    std::string iosAppId = "1122334455";
  };
  /// The settings in force (loaded on first use; tests and command-line options may change them).
  static Settings& settings();
  /// Reads the settings again from the file.
  static void ReloadSettings();

  /// The iOS store identifier.
  [[nodiscard]] static std::string IOS_APPSTORE_APP_ID() { return settings().iosAppId; }
  /// The application's package identifier, taken from the running application on first use.
  [[nodiscard]] static const std::string& BUNDLE_ID();
  /// The game's store page: Android store details, iOS application link, else the web site.
  [[nodiscard]] static std::string GAME_INFO_URL();
  /// Where to review the game: Android store details, iOS user reviews, else the web site.
  [[nodiscard]] static std::string GAME_REVIEW_URL();
};
