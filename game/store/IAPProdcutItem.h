#pragma once
// One row of the game's product catalogue.
#include <string>

#include "store/E_ITEMIAPType.h"

namespace Game::Managers {

/// One catalogue row.
class IAPProdcutItem {
 public:
  E_ITEMIAPType GameIAPType = E_ITEMIAPType::ITEM0;
  /// Icon name.
  std::string IconPath;
  /// Store product identifier.
  std::string PurchaseID;
  bool IsConsumable = true;
  /// Display name.
  std::string ItemName;
  std::string ItemDesc;
  /// Price as a decimal number in text.
  std::string Price;
  /// Price text for display.
  std::string LocalizedPrice;
  /// Three-letter currency code.
  std::string CurrencyType = "CNY";
};

}  // namespace Game::Managers
