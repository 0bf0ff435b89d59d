#pragma once
// The game's fixed catalogue of eight store products. Prices start as in the table and are
// overwritten, row by row, by the price tables the payment plug-in reports; they are not stored
// between runs.
#include <string>
#include <vector>

#include "services/payment/PaymentTypes.h"
#include "store/E_ITEMIAPType.h"
#include "store/IAPProdcutItem.h"

namespace Game::Managers {

/// The catalogue (static members only).
class IAPProductstTable {
 public:
  /// The rows as the game ships them.
  [[nodiscard]] static std::vector<IAPProdcutItem> InitialRows();
  /// The eight rows in table order.
  static inline std::vector<IAPProdcutItem> Data = InitialRows();

  /// The first row of that type, or null.
  [[nodiscard]] static IAPProdcutItem* GetItem(E_ITEMIAPType iaptype);
  /// The first row whose identifier equals the key, ASCII letter case ignored; or null.
  [[nodiscard]] static IAPProdcutItem* GetItem(const std::string& key);
  /// Copies price, localized price and currency into every row the table names (exact match).
  static void UpdatePrice(const com::zorbel::vornaks::PriceTable& priceTable);
  /// The currency's sign.
  [[nodiscard]] static std::string GetCurrencyTag(const std::string& c);
  /// Puts the rows back as shipped, as at the start of a new run.
  static void Reset() { Data = InitialRows(); }
};

}  // namespace Game::Managers
