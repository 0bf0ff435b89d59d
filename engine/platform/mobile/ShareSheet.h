#pragma once
// The platform's own share sheet. Desktop (ShareSheet.cpp): none; MobileServices shows its notice
// of where the picture was saved instead. Page (ShareSheetBrowser.cpp): the browser's share sheet
// (navigator.share) with the picture and the message where the browser has one that takes them;
// otherwise the picture is downloaded.
#include <string>

namespace engine {

/// Shows a share to the player.
class ShareSheet {
 public:
  /// Offers the picture (a PNG file; may be empty) and the message to the player's apps; false
  /// when the platform has no share sheet of its own (the desktop).
  static bool Show(const std::string& imagePath, const std::string& message, const std::string& subject);
};

}  // namespace engine
