#pragma once
// A desktop payment manager that simulates a store: a purchase of a catalogue product opens the
// fake-store dialog ("UI/_Vornaks_FakeStoreDialog"), whose OK succeeds and whose Cancel fails.
// Prices are "{}", a login succeeds at once and a restore owns nothing. It lives on a kept object
// named "VornakPaymentAndroidMgr", like the Android manager, and reads the facade's catalogue.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "services/payment/PaymentTypes.h"
#include "services/payment/PlatformPaymentMgr.h"

namespace com::zorbel::vornaks {

/// The desktop store stand-in.
class VornakPaymentPCStubMgr : public PlatformPaymentMgr<VornakPaymentPCStubMgr> {
 public:
  /// Resource path of the dialog template.
  static inline const std::string kDialogTemplate = "UI/_Vornaks_FakeStoreDialog";

  std::function<void()> onInitAction;
  std::function<void(const std::string&)> onPriceTableGet;
  PaymentCallback consumableDelegate;
  PaymentCallback nonconsumableDelegate;
  PaymentCallback failDelegate;
  std::function<void(const std::vector<std::string>&)> restoreDelegate;

  /// First call only: keeps the callback and calls it at once.
  void Init(std::function<void()> onInitCallback) override;
  /// Completes at once with an empty text.
  void Login(std::shared_ptr<ILoginCallback> pLoginCallback) override;
  void AddProducts(const GameStoreProduct& product) override;
  /// Does nothing.
  void SetEnvironment() override {}
  /// Takes the request's callbacks and opens the dialog for a catalogue product.
  void BuyConsumable(const GameStorePurchaserOptions& options) override;
  /// Calls `p` at once with no products.
  void RestorePurchases(std::function<void(const std::vector<std::string>&)> p,
                        std::function<void(const std::string&)> onFail = {}) override;
  /// Only logs.
  void EnablePaymentSandbox(bool value) override;
  /// Calls the callback at once with "{}".
  void GetPriceTable(std::function<void(const std::string&)> onPriceTableGetcallback) override;

  // The desktop has no plug-in to answer: each of these logs that it is not implemented.
  void OnProcessPurchaseCallback(const std::string& callbackStr) override;
  void OnPurchaseFailedCallback(const std::string& callbackStr) override;
  void OnRestoreCallback(const std::string& callbackStr) override;
  void OnRequestPurchaseCallback(const std::string& callback) override;
  void OnPriceGetCallback(const std::string& callback) override;

  /// Opens the dialog for a catalogue product whose success callback of its kind is set.
  void BuyProduct(const std::string& id);
  /// Logs "title:desc".
  void ShowSystemAlert(const std::string& title, const std::string& desc);

 private:
  void NotImplemented(const char* operation);
};

}  // namespace com::zorbel::vornaks
