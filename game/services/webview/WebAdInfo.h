#pragma once
// The publisher's feed document: promoted games (a picture and a link each) and two advert
// settings, in text.
#include <string>
#include <vector>

namespace com::zorbel::vornaks::webview {

/// The feed's JSON document (members named like the fields).
struct WebAdInfo {
  /// One promoted game.
  struct AdItem {
    /// Opened on a tap.
    std::string Link;
    /// Address of the picture.
    std::string Image;
  };
  std::vector<AdItem> Items;
  /// Layout name (not interpreted).
  std::string Layout = "layout_normal";
  /// Interstitial show rate, a decimal number in text.
  std::string cfg_show_rate = "0";
  /// Interstitial interval in seconds, in text.
  std::string inst_interval = "180";
};

}  // namespace com::zorbel::vornaks::webview
