#pragma once
// The share sheet the player sees. Desktop (ShareSheet.cpp): none; the record that
// MobileServices::ShareImage writes into DATA_DIR/share/ is the share. Page
// (ShareSheetBrowser.cpp): the browser's share sheet (navigator.share) with the picture and the
// message where the browser has one that takes pictures; otherwise the picture is downloaded.
#include <string>

namespace engine {

/// Shows a share to the player.
class ShareSheet {
 public:
  /// Offers the picture (a PNG file; may be empty) and the message to the player's apps.
  static void Show(const std::string& imagePath, const std::string& message, const std::string& subject);
};

}  // namespace engine
