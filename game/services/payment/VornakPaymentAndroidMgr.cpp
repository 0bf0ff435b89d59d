/*
 * Sits between the game and the Java payment plug-in. Requests go out through CallBridge, which
 * fetches the bridge object once and keeps it; answers arrive later as engine messages and are
 * parsed by the handlers here. The stored callbacks and isPurchasing tie the two halves together:
 * BuyConsumable fills them, BuyProduct sends the order, and a process or failure message ends the
 * wait. Products come from the facade's catalogue, while prices live in
 * VornakPaymentMgr::PriceDict, which a price report replaces and purchase tracking reads. Init has
 * to run before SetEnvironment for the init callback to be called.
 */
#include "services/payment/VornakPaymentAndroidMgr.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "framework/FrameworkUtils.h"
#include "services/payment/VornakPaymentMgr.h"
#include "services/trackers/VornaksTrackerMgr.h"

using engine::Log;
using engine::java::JavaClass;
using engine::java::JavaObject;

namespace com::zorbel::vornaks {
namespace {

// A cheap filter ahead of the JSON parser. The order of the braces is not checked, so "}{" passes
// too and callers must still handle a text that does not parse.
bool HasBraces(std::string_view text) {
  return text.find('{') != std::string_view::npos && text.find('}') != std::string_view::npos;
}

// Reads one member of the channel settings: absent or null keeps the default.
template <class T>
bool ReadMember(const nlohmann::ordered_json& doc, const char* name, T& out, std::string& error) {
  auto it = doc.find(name);
  if (it == doc.end() || it->is_null()) return true;
  // The branch is picked at compile time, so a bool member never has to compile the string
  // assignment. Types are matched strictly: the text "true" for a boolean member is an error, not
  // a conversion.
  if constexpr (std::is_same_v<T, bool>) {
    // The comma expression stores the reason first and then returns false.
    if (!it->is_boolean()) return error = std::string(name) + " is not a boolean", false;
    out = it->get<bool>();
  } else {
    if (!it->is_string()) return error = std::string(name) + " is not a text", false;
    out = it->get<std::string>();
  }
  return true;
}

}  // namespace

// ---- channel configuration ----

void VornakPaymentAndroidMgr::AndroidConfig::ReadConfig(std::string_view json) { Config = Load(json); }

QAndroidConfigFile VornakPaymentAndroidMgr::AndroidConfig::Load(std::string_view json) {
  std::string_view text = FrameworkUtils::TrimByteOrderMarks(json);
  // A text without braces counts as no settings at all and gets only an info note; a text with
  // braces that fails further down is logged as an error.
  if (!HasBraces(text)) {
    Log::Info("Load QAndroidConfigFile... failed");
    return {};
  }
  Log::Info("Load QAndroidConfigFile... ok");
  std::string error;
  auto doc = FrameworkUtils::JsonDeserialize<nlohmann::ordered_json>(text, &error);
  // An array such as [{}] passes the brace check and parses, so it needs its own reason here for
  // the log line below.
  if (doc && !doc->is_object()) error = "the channel settings are not a JSON object";
  QAndroidConfigFile config;
  // The chain stops at the first member that does not read, which leaves its reason in error and
  // the members before it already filled in.
  if (!doc || !doc->is_object() || !ReadMember(*doc, "WXPAY_APP_ID", config.WXPAY_APP_ID, error) ||
      !ReadMember(*doc, "ALIPAY_APP_ID", config.ALIPAY_APP_ID, error) ||
      !ReadMember(*doc, "SUB_CHANNEL_ID", config.SUB_CHANNEL_ID, error) ||
      !ReadMember(*doc, "PRUCHASE_BASE_UR", config.PRUCHASE_BASE_UR, error) ||
      !ReadMember(*doc, "ACTIVE_ALIPAY", config.ACTIVE_ALIPAY, error) ||
      !ReadMember(*doc, "ACTIVE_WXPAY", config.ACTIVE_WXPAY, error) ||
      !ReadMember(*doc, "USE_DEBUG_MODE", config.USE_DEBUG_MODE, error)) {
    Log::Error("[PAYMENTMGR] QAndroidConfigFile: " + (error.empty() ? std::string("not JSON") : error));
    // Returns fresh defaults instead of the half-filled config: if WXPAY_APP_ID was read but
    // ACTIVE_WXPAY held "yes", the id is dropped as well.
    return {};
  }
  return config;
}

// ---- instance ----

void VornakPaymentAndroidMgr::Awake() {
  // The base must run first, because it decides whether this component becomes the instance or has
  // its object destroyed.
  PlatformPaymentMgr::Awake();
  // A duplicate stops here, so it never registers for login answers.
  if (s_instance.get() != this) return;
  RegisterMessage("OnLoginComplete", [this](const std::string& t) { OnLoginComplete(t); });
  RegisterMessage("OnLoginFailed", [this](const std::string& t) { OnLoginFailed(t); });
}

// ---- the bridge ----

bool VornakPaymentAndroidMgr::PluginOnThisPlatform(const std::string& forMethod) {
  if (engine::Application::platform() == engine::RuntimePlatform::Android) return true;
  Log::Info("[VornaksPaymentAndroidMgr] no Java payment plug-in on this platform; " + forMethod + " skipped");
  return false;
}

std::optional<JavaObject> VornakPaymentAndroidMgr::Bridge(const std::string& forMethod) {
  if (!PluginOnThisPlatform(forMethod)) return std::nullopt;
  // Only a non-null bridge is ever stored, so a failed attempt is not remembered and the next call
  // tries again.
  if (!mBridgeInstance.isNull()) return mBridgeInstance;
  // The static GetInstance is reached through an object made with the constructor.
  auto made = JavaClass(AndroidConfig::MGR_CLASS_NAME).New();
  if (!made) {
    Log::Error("[VornaksPaymentAndroidMgr] cannot reach the payment plug-in: " + made.error());
    return std::nullopt;
  }
  auto bridge = made.value().CallStatic<JavaObject>("GetInstance");
  // Covers both a call that failed and one that returned a Java null; the failure test comes first
  // because value() is read only on success.
  if (!bridge || bridge.value().isNull()) {
    Log::Error("[VornaksPaymentAndroidMgr] the payment plug-in gave no bridge object: " +
               (bridge ? std::string("null") : bridge.error()));
    return std::nullopt;
  }
  mBridgeInstance = bridge.value();
  return mBridgeInstance;
}

// The result has two layers: nullopt means that no call was made, while a Result holding an error
// means that the Java call itself failed. Callers that need the outcome must test both, as
// BuyProduct does.
template <class R, class... A>
std::optional<engine::java::Result<R>> VornakPaymentAndroidMgr::CallBridge(const std::string& method, A&&... args) {
  auto bridge = Bridge(method);
  if (!bridge) return std::nullopt;
  auto result = bridge->template Call<R>(method, std::forward<A>(args)...);
  if (!result) Log::Error("[VornaksPaymentAndroidMgr] " + method + " failed: " + result.error());
  return result;
}

VornaksTrackerTemplate* VornakPaymentAndroidMgr::Tracker() {
  VornaksTrackerMgr* trackers = VornaksTrackerMgr::Instance();
  return trackers ? trackers->GetPlugin() : nullptr;
}

// ---- set-up ----

void VornakPaymentAndroidMgr::Init(std::function<void()> onInitCallback) {
  // A repeated Init returns here, so its callback is dropped and the first one stays stored.
  if (m_bInitialized) return;
  m_bInitialized = true;
  (void)CallBridge("InitPlugin");
  onInitAction = std::move(onInitCallback);
}

void VornakPaymentAndroidMgr::AddProducts(const GameStoreProduct& product) {
  // The product lands in the same table that BuyProduct and OnProcessPurchaseCallback search, so a
  // product has to be added before it can be bought.
  AddProductOnce(FacadeCatalogue(), product, "[VornaksPaymentAndroidMgr]");
}

void VornakPaymentAndroidMgr::SetEnvironment() {
  Log::Info("mVornaksInstance.Call(SetEnvironment);");
  (void)CallBridge("SetEnvironment");
  Log::Info("onInitAction.Invoke();");
  // Runs a copy, so the callback may replace onInitAction while it executes. The stored one is
  // kept, so each further SetEnvironment calls it again, whether or not the Java call succeeded.
  if (auto action = onInitAction) action();
}

void VornakPaymentAndroidMgr::Login(std::shared_ptr<ILoginCallback> pLoginCallback) {
  // There is one slot for the receiver: a Login made before the answer arrives replaces the
  // earlier receiver.
  _cachedLoginCallback = std::move(pLoginCallback);
  Log::Info("mVornaksInstance.Call(Login);");
  (void)CallBridge("Login");
}

void VornakPaymentAndroidMgr::OnLoginComplete(const std::string& text) {
  // The receiver is taken out of the slot before it is called, so a new Login started from inside
  // it stores a receiver that this handler does not wipe.
  auto callback = std::move(_cachedLoginCallback);
  _cachedLoginCallback.reset();
  if (callback) callback->OnLoginComplete(text);
}

void VornakPaymentAndroidMgr::OnLoginFailed(const std::string& text) {
  auto callback = std::move(_cachedLoginCallback);
  _cachedLoginCallback.reset();
  if (callback) callback->OnLoginFailed(text);
}

void VornakPaymentAndroidMgr::EnablePaymentSandbox(bool value) {
  Log::Info(std::string("Sandbox enabled :") + FlagText(value));
  (void)CallBridge("EnablePaymentSandbox", value);
}

std::string VornakPaymentAndroidMgr::Internal_ReadFromAssets(const std::string& configName) {
  Log::Info("[PAYMENTMGR] Internal_ReadFromAssets:" + configName);
  auto result = CallBridge<std::string>("ReadTextFileFromAssets", configName);
  // A skipped call and a failed one both end as an empty text, so callers cannot tell them from an
  // empty file.
  std::string text = result && result->ok() ? result->value() : "";
  Log::Info(text);
  return text;
}

void VornakPaymentAndroidMgr::SavePaymentState() { (void)CallBridge("SaveInventory"); }

void VornakPaymentAndroidMgr::ShowSystemAlert(const std::string& title, const std::string& desc) {
  Log::Warning(title + ":" + desc);
  (void)CallBridge("ShowAlartDialog", title, desc);
}

// ---- purchases ----

std::string VornakPaymentAndroidMgr::OrderString(const GameStoreProduct& product) {
  // A consumable built from the identifier "gem_10" alone gives "gem_10,gem_10,gem_10,true,",
  // since its name and description equal the identifier.
  return product.ProductID + "," + product.ProductName + "," + product.ProductDesc + "," +
         (product.Consumable ? "true" : "false") + ",";
}

void VornakPaymentAndroidMgr::ClearPurchase() {
  consumableDelegate = nullptr;
  nonconsumableDelegate = nullptr;
  failDelegate = nullptr;
  isPurchasing = false;
}

void VornakPaymentAndroidMgr::FailBeforeSending(const std::string& message) {
  // The callback is moved out before ClearPurchase empties the slot and is called last, when
  // isPurchasing is already false, so it may start another purchase at once.
  PaymentCallback fail = std::move(failDelegate);
  ClearPurchase();
  if (fail) fail(PaymentCallbackMsg(message));
}

void VornakPaymentAndroidMgr::BuyConsumable(const GameStorePurchaserOptions& options) {
  if (isPurchasing) {
    // The waiting purchase keeps its callbacks; this request ends here.
    Log::Warning("[VornaksPaymentAndroidMgr] " + options.product + ": " + kPurchaseInFlight);
    // Uses the callback of the refused request, not the stored failDelegate, which belongs to the
    // waiting purchase.
    if (options.failDelegate) options.failDelegate(PaymentCallbackMsg(kPurchaseInFlight));
    return;
  }
  // The callbacks must be stored before BuyProduct runs, because it can finish the purchase before
  // returning and reads them from these members.
  consumableDelegate = options.consumableDelegate;
  nonconsumableDelegate = options.nonconsumableDelegate;
  failDelegate = options.failDelegate;
  BuyProduct(options.product);
}

void VornakPaymentAndroidMgr::BuyProduct(const std::string& product) {
  // Returns without a word to anyone; BuyConsumable has already answered a refused request before
  // it gets this far.
  if (isPurchasing) return;
  // Set before any call to the plug-in, so a request made while this one is being prepared is
  // refused.
  isPurchasing = true;
  ProductTable& catalogue = FacadeCatalogue();
  auto it = catalogue.find(product);

  // Without the plug-in the outcome is settled here: a catalogue product succeeds and an unknown
  // one fails.
  if (engine::Application::platform() != engine::RuntimePlatform::Android) {
    PaymentCallback success;
    if (it != catalogue.end()) {
      Log::Info("product found :" + product);
      // The product's kind picks the slot. If the caller filled only the other one, success stays
      // empty and no callback runs.
      success = it->second.Consumable ? consumableDelegate : nonconsumableDelegate;
    } else {
      Log::Error("not product found :" + product);
    }
    // Both callbacks are copied before ClearPurchase empties the members, and called only after
    // it, so they can begin a new purchase.
    PaymentCallback fail = failDelegate;
    ClearPurchase();
    if (it != catalogue.end()) {
      if (success) success(PaymentCallbackMsg(product));
    } else if (fail) {
      fail(PaymentCallbackMsg("Item not avaliable."));
    }
    return;
  }

  auto network = CallBridge<bool>("GetNetworkAndIMEI");
  // No call made, a failed call and an answer of false are all treated as having no network.
  if (!network || !network->ok() || !network->value()) {
    ShowSystemAlert("错误", "当前网络不可用。\n请确认已开启网络或已获取网络权限");
    FailBeforeSending("Network Error");
    return;
  }
  // Tested after the network, so an unknown product bought offline reports "Network Error", not
  // the missing item.
  if (it == catalogue.end()) {
    ShowSystemAlert("错误", "暂时无法购买指定的商品");
    FailBeforeSending("Item not avaliable.");
    return;
  }
  Log::Info("product=" + it->second.ProductID);
  Log::Info(std::string("product.isConsumable=") + FlagText(it->second.Consumable));
  // When the order is sent, the callbacks and isPurchasing stay set on purpose: the purchase is
  // now waiting for a message from the plug-in.
  auto sent = CallBridge("PurchaseItem", OrderString(it->second));
  if (!sent || !sent->ok()) {
    // Nothing reached the plug-in, so no answer will come: the purchase ends here.
    FailBeforeSending(sent ? sent->error() : std::string("Payment plug-in not available."));
  }
}

void VornakPaymentAndroidMgr::OnRequestPurchaseCallback(const std::string& callback) {
  Log::Warning("OnRequestPurchaseCallback :" + callback);
  if (callback.find(',') == std::string::npos) return;
  std::vector<std::string> fields = SplitAtCommas(callback);
  // The order comes first, then the product, and the payment method is fourth:
  // "A17,gem_10,x,alipay" records order A17 for gem_10 with alipay. The third field is not read,
  // and a shorter report is ignored.
  if (fields.size() < 4) return;
  // Remembered because OnProcessPurchaseCallback reads no payment method from its answer and
  // reports this one on success.
  lastPaymentMethod = fields[3];
  GProductPrice price = VornakPaymentMgr::GetLocalPrice(fields[1]);
  OnRecordPurchaseRequest(fields[0], fields[1], price.Price, price.CurrencyType, lastPaymentMethod);
}

void VornakPaymentAndroidMgr::OnProcessPurchaseCallback(const std::string& callbackStr) {
  // Cleared before any callback runs, so the receiver of the outcome can start the next purchase.
  isPurchasing = false;
  Log::Warning("OnProcessPurchaseCallback" + callbackStr);
  if (callbackStr.find(',') != std::string::npos) {
    std::vector<std::string> fields = SplitAtCommas(callbackStr);
    // An answer needs product, result code and order; a shorter one is a failure.
    const ProductTable& catalogue = FacadeCatalogue();
    // The product comes first here, unlike in the request report, where the order does.
    // "gem_10,9000,A17" succeeds for a catalogue product, while "gem_10,6001,A17" goes to the
    // failure callback.
    auto it = fields.size() >= 3 ? catalogue.find(fields[0]) : catalogue.end();
    if (fields.size() >= 3 && fields[1] == GamepayConst::RESULT_CODE_SUCCESS && it != catalogue.end()) {
      const std::string& productId = fields[0];
      const std::string& orderId = fields[2];
      bool consumable = it->second.Consumable;
      // Success is tracked only for a product in the price table; without a price the record is
      // skipped, but the buyer's callback still runs.
      if (auto price = VornakPaymentMgr::PriceDict.find(productId); price != VornakPaymentMgr::PriceDict.end())
        OnRecordPurchaseSuccsee(orderId, productId, price->second.Price, price->second.CurrencyType, lastPaymentMethod);
      Log::Warning((consumable ? "consumableDelegate" : "nonconsumableDelegate") + callbackStr);
      // Takes a copy, since ClearPurchase empties the member before the call. An empty slot falls
      // through to the failure callback below.
      if (PaymentCallback success = consumable ? consumableDelegate : nonconsumableDelegate) {
        ClearPurchase();
        success(PaymentCallbackMsg(callbackStr));
        return;
      }
    }
  }
  // Reached by an answer that is too short, has another result code, names an unknown product or
  // finds no success callback. The receiver gets the raw answer.
  if (PaymentCallback fail = failDelegate) fail(PaymentCallbackMsg(callbackStr));
}

void VornakPaymentAndroidMgr::OnPurchaseFailedCallback(const std::string& callbackStr) {
  isPurchasing = false;
  Log::Warning("OnPurchaseFailedCallback");
  // The answer is passed on unparsed. Calling a copy lets the receiver start a new purchase, which
  // overwrites failDelegate.
  if (PaymentCallback fail = failDelegate) fail(PaymentCallbackMsg(callbackStr));
}

void VornakPaymentAndroidMgr::OnRecordPurchaseRequest(const std::string& orderId, const std::string& productId,
                                                      const std::string& price_yuan, const std::string& currencyType,
                                                      const std::string& paymentMethod) {
  if (VornaksTrackerTemplate* tracker = Tracker())
    tracker->OnRecordPurchaseRequest(orderId, productId, ParsePriceOrZero(price_yuan), currencyType, paymentMethod);
}

void VornakPaymentAndroidMgr::OnRecordPurchaseSuccsee(const std::string& orderId, const std::string& productId,
                                                      const std::string& price_yuan, const std::string& currencyType,
                                                      const std::string& paymentMethod) {
  if (VornaksTrackerTemplate* tracker = Tracker())
    tracker->OnRecordPurchaseSuccess(orderId, productId, ParsePriceOrZero(price_yuan), currencyType, paymentMethod);
}

void VornakPaymentAndroidMgr::OnRecordPurchaseSuccessOnly(const std::string& tradeNo, const std::string& productId,
                                                          const std::string& price_yuan,
                                                          const std::string& currencyType,
                                                          const std::string& tradeType) {
  // Reports both steps of one purchase under the same trade number, the request before the
  // success.
  OnRecordPurchaseRequest(tradeNo, productId, price_yuan, currencyType, tradeType);
  OnRecordPurchaseSuccsee(tradeNo, productId, price_yuan, currencyType, tradeType);
}

void VornakPaymentAndroidMgr::OnRecordPurchaseFail(const std::string& /*orderId*/, const std::string& /*productId*/) {}

// ---- restore and prices ----

void VornakPaymentAndroidMgr::RestorePurchases(std::function<void(const std::vector<std::string>&)> p,
                                               std::function<void(const std::string&)> onFail) {
  // Dropped before the early returns, so after a restore that could not be sent, a late answer to
  // an earlier one finds no receiver.
  restoreDelegate = nullptr;
  if (!PluginOnThisPlatform("RestorePurchase")) {
    // Nobody would ever answer: the caller hears it now.
    if (onFail) onFail(kNotOnThisPlatform);
    return;
  }
  if (!engine::Application::internetReachable()) return;
  Log::Warning("RestorePurchases ");
  // Stored before the call, so the receiver is in place however soon the answer comes.
  restoreDelegate = std::move(p);
  (void)CallBridge("RestorePurchase");
}

void VornakPaymentAndroidMgr::OnRestoreCallback(const std::string& callbackStr) {
  std::vector<std::string> owned;
  if (HasBraces(callbackStr)) {
    auto doc = FrameworkUtils::JsonDeserialize<nlohmann::ordered_json>(callbackStr);
    // A map of texts to texts; anything else does not read and owns nothing.
    bool readable = doc && doc->is_object();
    // Checks every value before any is used, so one that is not a text voids the whole answer:
    // {"skin":"true","n":1} owns nothing, while {"skin":"true","gem":"false"} owns skin.
    if (readable)
      for (const auto& [key, value] : doc->items()) readable = readable && value.is_string();
    if (readable)
      for (const auto& [key, value] : doc->items())
        if (value.get<std::string>() == "true") owned.push_back(key);
  }
  if (auto restore = restoreDelegate) {
    Log::Warning("OnRestoreCallback:" + callbackStr);
    // The receiver also gets an empty list when nothing is owned or the answer did not read. The
    // inventory is saved only after it returns.
    restore(owned);
    SavePaymentState();
  } else {
    Log::Warning("OnRestoreCallback delegate is null");
  }
}

void VornakPaymentAndroidMgr::GetPriceTable(std::function<void(const std::string&)> onPriceTableGetcallback) {
  // The receiver stays stored after an answer, so it hears every later price report until another
  // request replaces it.
  onPriceTableGet = std::move(onPriceTableGetcallback);
  if (!PluginOnThisPlatform("GetPriceTable")) {
    // No report will come: the price table stays as it is (the catalogue keeps its own prices)
    // and the caller hears so at once, as after a report that does not read.
    if (auto receiver = onPriceTableGet) receiver(kNotOnThisPlatform);
    return;
  }
  (void)CallBridge("GetPriceTable");
}

void VornakPaymentAndroidMgr::OnPriceGetCallback(const std::string& callback) {
  Log::Warning("OnPriceGetCallback :" + callback);
  if (HasBraces(callback)) {
    std::string error;
    // ReadPriceTable tells failure apart from an empty table, so a report that does not read
    // leaves the known prices in place; one that reads replaces the whole table.
    if (auto table = GProductPrice::ReadPriceTable(callback, error))
      VornakPaymentMgr::PriceDict = std::move(*table);
    else
      Log::Error(error);
  }
  // Called after the table is updated, so the receiver can already look up the new prices. It gets
  // the raw text even when that did not read.
  if (auto receiver = onPriceTableGet) receiver(callback);
}

}  // namespace com::zorbel::vornaks
