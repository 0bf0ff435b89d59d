#pragma once
// The platform payment manager that talks to the publisher's Java payment plug-in. It lives on a
// kept scene object named "VornakPaymentAndroidMgr", to which the plug-in addresses its answers as
// engine messages (OnRequestPurchaseCallback, OnProcessPurchaseCallback, OnPurchaseFailedCallback,
// OnRestoreCallback, OnPriceGetCallback, OnLoginComplete, OnLoginFailed).
//
// Java is called only on the Android platform; elsewhere a call is skipped with a note (info), a
// purchase completes at once for a catalogue product (the desktop path), and restore and the
// price request answer at once through their failure paths (kNotOnThisPlatform). One purchase is in flight
// at a time: a request that arrives meanwhile fails at once with kPurchaseInFlight, and the waiting
// purchase keeps its callbacks. Answers are outside input: malformed ones are failures or are
// ignored, never trusted.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/java/Java.h"
#include "services/payment/PaymentTypes.h"
#include "services/payment/PlatformPaymentMgr.h"

namespace com::zorbel::vornaks {

class VornaksTrackerTemplate;

/// The plug-in's channel settings.
struct QAndroidConfigFile {
  std::string WXPAY_APP_ID;
  std::string ALIPAY_APP_ID;
  std::string SUB_CHANNEL_ID;
  std::string PRUCHASE_BASE_UR;
  bool ACTIVE_ALIPAY = true;
  bool ACTIVE_WXPAY = true;
  bool USE_DEBUG_MODE = false;
};

/// The payment manager of the Java plug-in.
class VornakPaymentAndroidMgr : public PlatformPaymentMgr<VornakPaymentAndroidMgr> {
 public:
  /// The plug-in's bridge class and channel configuration.
  class AndroidConfig {
   public:
    /// The Java class of the plug-in's bridge.
    static inline const std::string MGR_CLASS_NAME = "com.zorbel.hostbridge.HostBridge";
    /// The channel settings last read.
    QAndroidConfigFile Config;
    /// Stores Load(json) in Config.
    void ReadConfig(std::string_view json);
    /// The settings of a JSON text (byte-order marks at either end ignored); the defaults, with both
    /// channels active, when the text holds no braces or does not read.
    [[nodiscard]] static QAndroidConfigFile Load(std::string_view json);
  };

  /// Name of the object the manager lives on and the plug-in answers to.
  static inline const std::string& kObjectName = kPaymentMgrObjectName;
  /// Failure text of a purchase request refused because another one is in flight.
  static constexpr const char* kPurchaseInFlight = "Purchase refused: another purchase is in progress.";
  /// Answer of a restore or a price request where there is no plug-in to ask.
  static constexpr const char* kNotOnThisPlatform = "not available on this platform";

  /// A purchase request is in flight.
  bool isPurchasing = false;
  /// Called after the environment is set.
  std::function<void()> onInitAction;
  /// Receiver of the next login answer.
  std::shared_ptr<ILoginCallback> _cachedLoginCallback;
  /// Payment method named in the last purchase-request report.
  std::string lastPaymentMethod;
  /// Receiver of price reports.
  std::function<void(const std::string&)> onPriceTableGet;
  /// Receivers of the current purchase's outcome.
  PaymentCallback consumableDelegate;
  PaymentCallback nonconsumableDelegate;
  PaymentCallback failDelegate;
  /// Receiver of restore answers.
  std::function<void(const std::vector<std::string>&)> restoreDelegate;
  /// The plug-in's bridge object, fetched on first use.
  engine::java::JavaObject mBridgeInstance;

  // IPaymentMgr
  /// First call only: initialises the plug-in and keeps the callback for SetEnvironment.
  void Init(std::function<void()> onInitCallback) override;
  void Login(std::shared_ptr<ILoginCallback> pLoginCallback) override;
  /// Adds a product to the facade's catalogue unless its identifier is known.
  void AddProducts(const GameStoreProduct& product) override;
  /// Sets the plug-in's environment, then calls the init callback.
  void SetEnvironment() override;
  /// Takes over the request's callbacks and starts the purchase (refused while one is in flight).
  void BuyConsumable(const GameStorePurchaserOptions& options) override;
  /// Asks the plug-in for owned products (nothing while the network is unreachable). Off Android
  /// onFail gets kNotOnThisPlatform at once.
  void RestorePurchases(std::function<void(const std::vector<std::string>&)> p,
                        std::function<void(const std::string&)> onFail = {}) override;
  void EnablePaymentSandbox(bool value) override;
  /// Asks the plug-in for its prices; off Android the callback gets kNotOnThisPlatform at once and
  /// the price table is left as it is.
  void GetPriceTable(std::function<void(const std::string&)> onPriceTableGetcallback) override;

  // IStoreCallback
  void OnProcessPurchaseCallback(const std::string& callbackStr) override;
  void OnPurchaseFailedCallback(const std::string& callbackStr) override;
  void OnRestoreCallback(const std::string& callbackStr) override;
  void OnRequestPurchaseCallback(const std::string& callback) override;
  void OnPriceGetCallback(const std::string& callback) override;

  /// Forwards a login answer to the cached callback, once.
  void OnLoginComplete(const std::string& text);
  void OnLoginFailed(const std::string& text);
  /// Sends a purchase of a catalogue product with the stored callbacks.
  void BuyProduct(const std::string& product);
  /// Logs "title:desc" as a warning and shows the plug-in's alert dialog.
  void ShowSystemAlert(const std::string& title, const std::string& desc);
  /// The text of a file of the plug-in's assets (empty when it cannot be read).
  std::string Internal_ReadFromAssets(const std::string& configName);
  /// Asks the plug-in to save its inventory.
  void SavePaymentState();
  /// The order string of a product: identifier, name, description and "true"/"false", each
  /// followed by a comma.
  [[nodiscard]] static std::string OrderString(const GameStoreProduct& product);

  // Purchase tracking (price_yuan counts as 0 when it is not a number).
  void OnRecordPurchaseRequest(const std::string& orderId, const std::string& productId, const std::string& price_yuan,
                               const std::string& currencyType, const std::string& paymentMethod);
  void OnRecordPurchaseSuccsee(const std::string& orderId, const std::string& productId, const std::string& price_yuan,
                               const std::string& currencyType, const std::string& paymentMethod);
  void OnRecordPurchaseSuccessOnly(const std::string& tradeNo, const std::string& productId,
                                   const std::string& price_yuan, const std::string& currencyType,
                                   const std::string& tradeType);
  void OnRecordPurchaseFail(const std::string& orderId, const std::string& productId);

  /// Also receives the login answers.
  void Awake() override;

 private:
  /// Whether the plug-in exists on this platform (Android); logs the skipped call when not.
  static bool PluginOnThisPlatform(const std::string& forMethod);
  /// The bridge object; nullopt (logged) off Android or when the plug-in cannot be reached.
  std::optional<engine::java::JavaObject> Bridge(const std::string& forMethod);
  /// Calls a method of the bridge object; nullopt when no call was made.
  template <class R = void, class... A>
  std::optional<engine::java::Result<R>> CallBridge(const std::string& method, A&&... args);
  /// The tracker plug-in purchases are reported to (null when no engine runs).
  static VornaksTrackerTemplate* Tracker();
  /// Ends the current purchase before anything reached the plug-in: the failure callback gets
  /// the message, and the callbacks and the in-flight mark are cleared.
  void FailBeforeSending(const std::string& message);
  void ClearPurchase();
};

}  // namespace com::zorbel::vornaks
