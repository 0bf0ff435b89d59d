#pragma once
// The payment facade the game calls. It owns the product catalogue and the prices the plug-in
// reported, delays every purchase and restore request by half a second of game time and forwards
// everything else to the platform manager chosen at Init (always the Android manager, which takes
// its own non-Android path on other platforms).
//
// Calling order: Init, AddProducts for every product, SetEnvironment, then purchases and restores
// at any later time. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/Singleton.h"
#include "services/payment/PaymentTypes.h"

namespace com::zorbel::vornaks {

/// The payment facade (a kept component singleton).
class VornakPaymentMgr : public SingletonMono<VornakPaymentMgr>, public IPaymentMgr {
 public:
  /// Seconds every purchase and restore request waits before it goes to the platform manager.
  static constexpr float kRequestDelay = 0.5f;

  /// The platform manager; empty until Init.
  PaymentMgrRef platformPayMgr;
  /// Init has run.
  bool isInit = false;
  /// SetEnvironment has run.
  bool bIsEnvSet = false;
  /// Prices last reported by the plug-in, replaced whole by each report.
  static inline PriceTable PriceDict;
  /// The one product catalogue; the platform managers add to and read this same table.
  ProductTable ProductDictionary;

  /// First call only: makes the Android manager the platform manager and initialises it.
  void Init(std::function<void()> onInitAction) override;
  /// Adds a product through the platform manager (or directly without one); a known identifier
  /// is ignored.
  void AddProducts(const GameStoreProduct& product) override;
  /// Marks the environment set and forwards.
  void SetEnvironment() override;
  /// Forwards a login.
  void Login(std::shared_ptr<ILoginCallback> callback) override;
  /// Forwards a price request.
  void GetPriceTable(std::function<void(const std::string&)> callback) override;
  /// Buys a catalogue product: the success callback goes into the slot of the product's kind.
  /// An unknown product logs an error and calls nothing.
  void BuyProduct(const std::string& productID, PaymentCallback successCallback, PaymentCallback failCallback);
  /// Sends the request to the platform manager half a second from now.
  void BuyProduct(const GameStorePurchaserOptions& option);
  /// Sends the request to the platform manager at once.
  void BuyConsumable(const GameStorePurchaserOptions& option) override;
  /// The catalogue.
  [[nodiscard]] const ProductTable& GetProductDictionary() override { return ProductDictionary; }
  /// Asks the platform manager for owned products half a second from now (onFail: see
  /// IPaymentMgr).
  void RestorePurchases(std::function<void(const std::vector<std::string>&)> p,
                        std::function<void(const std::string&)> onFail = {}) override;
  /// Forwards when a platform manager is set.
  void EnablePaymentSandbox(bool value) override;
  /// The reported price of a product, or GProductPrice::GetDefaultPrice().
  [[nodiscard]] static GProductPrice GetLocalPrice(const std::string& productId);
  /// "￥" for CNY and JPY, "€" for EUR, "$" for anything else (letter case ignored).
  [[nodiscard]] static std::string GetCurrencyTag(const std::string& CurrencyType);

  /// Waits `time` seconds of game time, then hands the request to the platform manager.
  engine::Routine CBuyItemAsync(GameStorePurchaserOptions option, float time);
  /// Waits `time` seconds of game time, then runs the action.
  engine::Routine CallOnDelay(float time, std::function<void()> evt);
};

}  // namespace com::zorbel::vornaks
