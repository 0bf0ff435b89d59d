#pragma once
// The records and interfaces of the payment layer: products, purchase requests, callback messages,
// reported prices, the plug-in's constants and the three interfaces every payment manager speaks.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace com::zorbel::vornaks {

/// Kind of a sellable product.
enum class E_GameStoreConsumable : int32_t { Consumable = 0, NonConsumable = 1 };

/// One sellable product as the payment layer knows it.
class GameStoreProduct {
 public:
  /// Store product identifier; the key everywhere.
  std::string ProductID;
  /// Name sent to the plug-in.
  std::string ProductName;
  /// Description sent to the plug-in.
  std::string ProductDesc;
  /// True for a consumable product.
  bool Consumable = true;

  GameStoreProduct() = default;
  /// Name and description equal to the identifier.
  GameStoreProduct(std::string pProductID, E_GameStoreConsumable pConsumable);
  /// All four fields.
  GameStoreProduct(std::string pProductID, std::string pProductName, std::string pProductDesc,
                   E_GameStoreConsumable pConsumable);
};

/// What a payment callback receives.
class IPaymentCallbackMsg {
 public:
  virtual ~IPaymentCallbackMsg() = default;
  /// The message text.
  [[nodiscard]] virtual std::string GetMsg() const = 0;
};

/// A callback message holding one text.
class PaymentCallbackMsg : public IPaymentCallbackMsg {
 public:
  std::string tMsg;
  PaymentCallbackMsg() = default;
  explicit PaymentCallbackMsg(std::string msg) : tMsg(std::move(msg)) {}
  [[nodiscard]] std::string GetMsg() const override { return tMsg; }
};

/// Receiver of one outcome of a purchase.
using PaymentCallback = std::function<void(const IPaymentCallbackMsg&)>;

/// One purchase request. The caller fills exactly one success slot, the one that matches the
/// product's kind; the other stays empty.
struct GameStorePurchaserOptions {
  /// Product identifier.
  std::string product;
  PaymentCallback consumableDelegate;
  PaymentCallback nonconsumableDelegate;
  PaymentCallback failDelegate;
};

/// One price as reported by the plug-in.
class GProductPrice {
 public:
  std::string ProductID;
  std::string Price;
  std::string LocalizedPrice;
  std::string CurrencyType;

  GProductPrice() = default;
  /// The localized price equals the price.
  GProductPrice(std::string productId, std::string price, std::string currencyType);
  /// All four fields.
  GProductPrice(std::string productId, std::string price, std::string localizedPrice, std::string currencyType);
  /// "null", "0", "0", "CNY".
  [[nodiscard]] static GProductPrice GetDefaultPrice();
  /// Reads a JSON object mapping product identifiers to price objects; an empty table (after
  /// logging the reason as an error) when the text does not read.
  [[nodiscard]] static std::map<std::string, GProductPrice> ParseJsonData(std::string_view value);
  /// The same reading, reporting failure: nullopt (and the reason in `error`) when the text is not
  /// a JSON object of price objects whose members are texts or numbers.
  [[nodiscard]] static std::optional<std::map<std::string, GProductPrice>> ReadPriceTable(std::string_view value,
                                                                                          std::string& error);
  bool operator==(const GProductPrice&) const = default;
};

/// Prices by product identifier.
using PriceTable = std::map<std::string, GProductPrice>;
/// The catalogue by product identifier.
using ProductTable = std::map<std::string, GameStoreProduct>;

/// Constants shared with the payment plug-in.
struct GamepayConst {
  static constexpr int REQUEST_TYPE_ALIPAY = 0;
  static constexpr int REQUEST_TYPE_WXPAY = 1;
  static constexpr const char* RESULT_CODE_SUCCESS = "9000";
  static constexpr const char* RESULT_CODE_PAYING = "8000";
  static constexpr const char* RESULT_CODE_FAIL = "4000";
  static constexpr const char* RESULT_CODE_CANCEL = "6001";
  static constexpr const char* RESULT_CODE_NETWORK_ERR = "6002";
  static constexpr const char* RESULT_CODE_UNKNOWN = "6004";
  static constexpr const char* RESULT_CODE_ALLUNKNOWN = "0000";
  static constexpr const char* UNKNOWN = "unknown";
  static constexpr const char* REQUEST_STATE_PURCHASE = "dopurchase";
  static constexpr const char* REQUEST_STATE_RESTORE = "restorepurchase";
  static constexpr const char* REQUEST_PAYMETHOD_ALIPAY = "alipay";
  static constexpr const char* REQUEST_PAYMETHOD_WXPAY = "wxpay";
};

/// Receiver of a login answer.
class ILoginCallback {
 public:
  virtual ~ILoginCallback() = default;
  virtual void OnLoginComplete(const std::string& msg) = 0;
  virtual void OnLoginFailed(const std::string& error) = 0;
};

/// The operations every payment manager offers.
class IPaymentMgr {
 public:
  virtual ~IPaymentMgr() = default;
  virtual void Init(std::function<void()> onInitCallback) = 0;
  virtual void Login(std::shared_ptr<ILoginCallback> pLoginCallback) = 0;
  virtual void AddProducts(const GameStoreProduct& product) = 0;
  virtual void SetEnvironment() = 0;
  /// Starts a purchase (of either kind of product).
  virtual void BuyConsumable(const GameStorePurchaserOptions& option) = 0;
  /// `p` receives the identifiers of owned products; `onFail` the reason when there is no one to
  /// ask (no payment plug-in on this platform).
  virtual void RestorePurchases(std::function<void(const std::vector<std::string>&)> p,
                                std::function<void(const std::string&)> onFail = {}) = 0;
  virtual void EnablePaymentSandbox(bool value) = 0;
  /// The callback receives the raw price report.
  virtual void GetPriceTable(std::function<void(const std::string&)> onPriceTableGetcallback) = 0;
  /// The catalogue.
  [[nodiscard]] virtual const ProductTable& GetProductDictionary() = 0;
};

/// The plug-in's answers.
class IStoreCallback {
 public:
  virtual ~IStoreCallback() = default;
  virtual void OnProcessPurchaseCallback(const std::string& callbackStr) = 0;
  virtual void OnPurchaseFailedCallback(const std::string& callbackStr) = 0;
  virtual void OnRestoreCallback(const std::string& callbackStr) = 0;
  virtual void OnRequestPurchaseCallback(const std::string& callback) = 0;
  virtual void OnPriceGetCallback(const std::string& callback) = 0;
};

/// A handle to a payment manager component through its interface; empty once it is destroyed.
class PaymentMgrRef {
 public:
  PaymentMgrRef() = default;
  /// A manager that is a component (anything else gives an empty handle).
  template <class T>
  PaymentMgrRef(T* manager) : component_(dynamic_cast<engine::Component*>(manager)) {}
  /// The manager, or null.
  [[nodiscard]] IPaymentMgr* get() const { return dynamic_cast<IPaymentMgr*>(component_.get()); }
  IPaymentMgr* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  engine::Ref<engine::Component> component_;
};

/// The text split at every comma, empty fields kept ("a,,b," gives a, "", b, "").
[[nodiscard]] std::vector<std::string> SplitAtCommas(std::string_view text);
/// The text as a float, 0 when it is not a whole, finite decimal number (blanks around it allowed).
[[nodiscard]] float ParsePriceOrZero(std::string_view text);
/// "True" or "False", as the plug-in's logs print flags.
[[nodiscard]] const char* FlagText(bool value);
/// The text with ASCII letters in upper case.
[[nodiscard]] std::string ToUpperAscii(std::string_view text);
/// The text with ASCII letters in lower case.
[[nodiscard]] std::string ToLowerAscii(std::string_view text);

}  // namespace com::zorbel::vornaks
