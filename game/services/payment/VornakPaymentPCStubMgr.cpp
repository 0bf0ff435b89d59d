/*
 * Simulates store answers on the desktop by calling the callbacks directly, except for a purchase
 * that reaches the dialog, which is handed the success and fail callbacks. BuyConsumable parks a
 * request's callbacks in members and BuyProduct takes them out again, so the members hold one
 * request at a time. Products are added to and looked up in the facade's table, not a separate
 * one.
 */
#include "services/payment/VornakPaymentPCStubMgr.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/payment/FakeStoreDialog.h"
#include "services/payment/VornakPaymentMgr.h"

using engine::Log;

namespace com::zorbel::vornaks {

void VornakPaymentPCStubMgr::Init(std::function<void()> onInitCallback) {
  // A later call returns here, and its callback is neither kept nor called.
  if (m_bInitialized) return;
  onInitAction = std::move(onInitCallback);
  m_bInitialized = true;
  Log::Warning("VornakPaymentPCStubMgr::Init()");
  // Calls a copy, so a callback that replaces the member does not destroy the function while it
  // runs. The flag is already set, which stops a nested Init.
  if (auto action = onInitAction) action();
}

void VornakPaymentPCStubMgr::Login(std::shared_ptr<ILoginCallback> pLoginCallback) {
  if (pLoginCallback) pLoginCallback->OnLoginComplete("");
}

void VornakPaymentPCStubMgr::AddProducts(const GameStoreProduct& product) {
  AddProductOnce(FacadeCatalogue(), product, "[VornakPaymentPCStubMgr]");
}

void VornakPaymentPCStubMgr::GetPriceTable(std::function<void(const std::string&)> onPriceTableGetcallback) {
  onPriceTableGet = std::move(onPriceTableGetcallback);
  // Also runs a copy, because the receiver may ask for prices again and overwrite the member.
  if (auto receiver = onPriceTableGet) receiver("{}");
}

void VornakPaymentPCStubMgr::RestorePurchases(std::function<void(const std::vector<std::string>&)> p,
                                              std::function<void(const std::string&)> /*onFail*/) {
  Log::Warning("RestorePurchasesore ");
  restoreDelegate = std::move(p);
  // The empty list means that nothing is owned. The copy protects the running callback if it
  // starts another restore.
  if (auto restore = restoreDelegate) restore({});
}

void VornakPaymentPCStubMgr::EnablePaymentSandbox(bool value) {
  Log::Info(std::string("Sandbox enabled :") + FlagText(value));
}

void VornakPaymentPCStubMgr::ShowSystemAlert(const std::string& title, const std::string& desc) {
  Log::Warning(title + ":" + desc);
}

// Copies both success slots without looking at the product's kind; BuyProduct makes that choice
// from the catalogue.
void VornakPaymentPCStubMgr::BuyConsumable(const GameStorePurchaserOptions& options) {
  consumableDelegate = options.consumableDelegate;
  nonconsumableDelegate = options.nonconsumableDelegate;
  failDelegate = options.failDelegate;
  BuyProduct(options.product);
}

// Works on the callbacks left in the members, so it has to follow BuyConsumable. Called alone
// after a finished request, it finds them empty and opens no dialog.
void VornakPaymentPCStubMgr::BuyProduct(const std::string& id) {
  PaymentCallback success;
  PaymentCallback fail = std::move(failDelegate);
  const ProductTable& catalogue = FacadeCatalogue();
  auto it = catalogue.find(id);
  bool found = it != catalogue.end();
  // Copied before the members are cleared below. A consumable product ignores
  // nonconsumableDelegate even when that is the only slot filled.
  if (found) success = it->second.Consumable ? consumableDelegate : nonconsumableDelegate;
  // The dialog keeps its own copies; the stub forgets the request in every case.
  consumableDelegate = nullptr;
  nonconsumableDelegate = nullptr;
  // A moved-from std::function has an unspecified state, so this makes it definitely empty.
  // Clearing before any callback runs also lets a fail callback start a new purchase without
  // losing that purchase's callbacks.
  failDelegate = nullptr;

  if (!found) {
    ShowSystemAlert("错误", "暂时无法购买指定的商品");
    if (fail) fail(PaymentCallbackMsg("product not found"));
    return;
  }
  Log::Info("product found :" + id);
  // With no success callback for the product's kind the request ends here, without a dialog or a
  // call to fail.
  if (!success) return;
  Log::Info(std::string(it->second.Consumable ? "consumableDelegate found :" : "nonconsumableDelegate found :") + id);
  engine::GameObject* dialog = engine::Instantiate(kDialogTemplate, transform());
  // A dialog that was not made and one lacking the component both give null, so a single check
  // covers the two cases.
  auto* store = dialog ? dialog->GetComponent<FakeStoreDialog>() : nullptr;
  if (!store) {
    Log::Error("[VornakPaymentPCStubMgr] the dialog " + kDialogTemplate + " cannot be made");
    // An instance without the component is removed so that it does not stay in the scene.
    if (dialog) engine::Destroy(dialog);
    if (fail) fail(PaymentCallbackMsg("Fake store dialog not available."));
    return;
  }
  store->ButItem(id, std::move(success), std::move(fail));
}

void VornakPaymentPCStubMgr::NotImplemented(const char* operation) {
  Log::Error(std::string("[VornakPaymentPCStubMgr] ") + operation + " is not implemented");
}

void VornakPaymentPCStubMgr::OnProcessPurchaseCallback(const std::string&) {
  NotImplemented("OnProcessPurchaseCallback");
}
void VornakPaymentPCStubMgr::OnPurchaseFailedCallback(const std::string&) {
  NotImplemented("OnPurchaseFailedCallback");
}
void VornakPaymentPCStubMgr::OnRestoreCallback(const std::string&) { NotImplemented("OnRestoreCallback"); }
void VornakPaymentPCStubMgr::OnRequestPurchaseCallback(const std::string&) {
  NotImplemented("OnRequestPurchaseCallback");
}
void VornakPaymentPCStubMgr::OnPriceGetCallback(const std::string&) { NotImplemented("OnPriceGetCallback"); }

}  // namespace com::zorbel::vornaks
