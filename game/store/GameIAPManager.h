#pragma once
// The game's purchase manager: registers the catalogue with the payment facade at start-up, has
// the reported prices copied into it, and buys and restores catalogue products.
#include <functional>
#include <string>
#include <vector>

#include "services/payment/PaymentTypes.h"
#include "store/IAPProductstTable.h"

namespace Game::Managers {

/// The purchase manager (static members only).
class GameIAPManager {
 public:
  /// Init has run in this run.
  static inline bool IsInitialized = false;

  /// First call only: registers the catalogue.
  static void Init();
  /// Initialises the facade (its init action asks for prices), adds every row, sets the
  /// environment.
  static void InitAllProducts();
  /// Asks for the price table; when it comes, copies the facade's prices into the catalogue and
  /// calls onDoneAction.
  static void RequestNetworkPrice(std::function<void()> onDoneAction);
  /// The done-action of the start-up price request: nothing more to do.
  static void UpdateItems() {}
  /// Buys the row of that identifier (letter case ignored); onSuccess receives the identifier as
  /// the caller wrote it, onFail the failure text.
  static void BuyItem(const std::string& productId, std::function<void(const std::string&)> onSuccess,
                      std::function<void(const std::string&)> onFail);
  /// Buys the row of that type.
  static void BuyItem(E_ITEMIAPType type, std::function<void(const std::string&)> onSuccess,
                      std::function<void(const std::string&)> onFail);
  /// Hands the purchase request of a row to the facade.
  static void Buyinternal(const IAPProdcutItem& item, com::zorbel::vornaks::PaymentCallback successCallback,
                          com::zorbel::vornaks::PaymentCallback failCallback);
  /// Half a second from now the plug-in is asked for owned products; onDoneAction gets them, or
  /// onFail the reason when there is no plug-in to ask.
  static void RestorePurchase(std::function<void(const std::vector<std::string>&)> onDoneAction,
                              std::function<void(const std::string&)> onFail = {});
  /// The currency's sign.
  [[nodiscard]] static std::string GetCurrencyTag(const std::string& tag);
  /// "<sign><price> <currency>" of row `no` (0 to 7); empty for any other row.
  [[nodiscard]] static std::string GetPriceLabelByIndex(int no);
  /// Forgets Init, as at the start of a new run.
  static void Reset() { IsInitialized = false; }
};

}  // namespace Game::Managers
