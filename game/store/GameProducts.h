#pragma once
// The identifiers of the catalogue's products.
#include <string>

namespace Game::Managers {

/// The eight product identifiers.
class GameProducts {
 public:
  static constexpr const char* ITEM0 = "com.tarvodev.corvanelle.item0";
  static constexpr const char* ITEM120 = "com.tarvodev.corvanelle.item120";
  static constexpr const char* ITEM600 = "com.tarvodev.corvanelle.item600";
  static constexpr const char* ITEM1200 = "com.tarvodev.corvanelle.item1200";
  static constexpr const char* ITEM2400 = "com.tarvodev.corvanelle.item2400";
  static constexpr const char* ITEM4800 = "com.tarvodev.corvanelle.item4800";
  static constexpr const char* ITEM9600 = "com.tarvodev.corvanelle.item9600";
  static constexpr const char* ITEMTEST = "com.tarvodev.corvanelle.itemtest";

  /// True when a catalogue row with exactly this identifier is not consumable.
  [[nodiscard]] static bool IsNoncosumable(const std::string& id);
};

}  // namespace Game::Managers
