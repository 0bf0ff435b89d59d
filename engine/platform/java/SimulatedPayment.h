#pragma once
// The simulated Java payment plug-in behind "com.zorbel.hostbridge.HostBridge".
//
// Its static GetInstance() hands out one bridge object whose instance methods answer the game
// with messages to the object "VornakPaymentAndroidMgr" in the next frame:
//  - InitPlugin, SetEnvironment: logged;
//  - Login: answers OnLoginComplete;
//  - GetNetworkAndIMEI: whether the network is reachable;
//  - PurchaseItem(order): answers OnRequestPurchaseCallback "order,product,price,alipay", then
//    shows a payment sheet over the game ("VornaksPaySheet", buttons "PaySheetConfirm" and
//    "PaySheetCancel"); confirming answers OnProcessPurchaseCallback "product,9000,order",
//    cancelling "product,6001,order". An order that does not read, or a second one while the sheet
//    is open, answers OnPurchaseFailedCallback;
//  - RestorePurchase: answers OnRestoreCallback with {"product": "true", ...} for every
//    non-consumable product bought on this device; SaveInventory writes that inventory (it is
//    also written after each such purchase) to DATA_DIR/vornaks_payment_inventory.json;
//  - GetPriceTable: answers OnPriceGetCallback with the prices of
//    ASSET_DIR/android/vornaks_payment_prices.json ("{}" when it cannot be read);
//  - ShowAlartDialog(title, desc): logged; ReadTextFileFromAssets(name): the packed file's text;
//    EnablePaymentSandbox(flag): logged.

namespace engine::java {

/// Java class of the payment plug-in's bridge.
inline constexpr const char* kPaymentBridgeClassName = "com.zorbel.hostbridge.HostBridge";
/// The object the payment plug-in answers.
inline constexpr const char* kPaymentReceiverName = "VornakPaymentAndroidMgr";
/// Name of the payment sheet's root object.
inline constexpr const char* kPaymentSheetName = "VornaksPaySheet";

/// Registers the simulated payment plug-in (replacing one of the same class).
void RegisterSimulatedPayment();

}  // namespace engine::java
