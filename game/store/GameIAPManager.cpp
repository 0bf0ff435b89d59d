/*
 * Connects the product catalogue to the payment facade. Start-up registers the rows and hands over
 * a price request; its answer is written back into the rows, which the purchase and label methods
 * read afterwards. A purchase by type is turned into one by identifier, then into a request whose
 * callbacks carry the outcome to the caller.
 */
#include "store/GameIAPManager.h"

#include "engine/core/Log.h"
#include "services/payment/VornakPaymentMgr.h"

using com::zorbel::vornaks::E_GameStoreConsumable;
using com::zorbel::vornaks::GameStoreProduct;
using com::zorbel::vornaks::GameStorePurchaserOptions;
using com::zorbel::vornaks::IPaymentCallbackMsg;
using com::zorbel::vornaks::PaymentCallback;
using com::zorbel::vornaks::VornakPaymentMgr;

namespace Game::Managers {

void GameIAPManager::Init() {
  if (IsInitialized) return;
  // Set before the rows are added, so a repeated call cannot register them twice; Reset clears it.
  IsInitialized = true;
  InitAllProducts();
}

void GameIAPManager::InitAllProducts() {
  VornakPaymentMgr* payment = VornakPaymentMgr::Instance();
  if (!payment) return;
  // The price request is passed as a callback, so it runs when the facade calls it and not at this
  // point.
  payment->Init([] { RequestNetworkPrice(UpdateItems); });
  for (const IAPProdcutItem& row : IAPProductstTable::Data)
    payment->AddProducts(GameStoreProduct(
        row.PurchaseID, row.IsConsumable ? E_GameStoreConsumable::Consumable : E_GameStoreConsumable::NonConsumable));
  payment->SetEnvironment();
}

void GameIAPManager::RequestNetworkPrice(std::function<void()> onDoneAction) {
  VornakPaymentMgr* payment = VornakPaymentMgr::Instance();
  if (!payment) return;
  // The callback owns onDoneAction because the answer may come after this method has returned. Its
  // text argument is ignored; the prices are taken from the facade's PriceDict.
  payment->GetPriceTable([onDoneAction = std::move(onDoneAction)](const std::string&) {
    IAPProductstTable::UpdatePrice(VornakPaymentMgr::PriceDict);
    if (onDoneAction) onDoneAction();
  });
}

void GameIAPManager::BuyItem(const std::string& productId, std::function<void(const std::string&)> onSuccess,
                             std::function<void(const std::string&)> onFail) {
  engine::Log::Info("GameIAPManager::BuyItem()," + productId);
  IAPProdcutItem* row = IAPProductstTable::GetItem(productId);
  if (!row) {
    if (onFail) onFail("IAPProdcutItem is null, check your productId: " + productId);
    return;
  }
  // The identifier and handlers are moved or copied into the callbacks, so they do not depend on
  // the caller's variables still existing. An empty handler is skipped, since calling an empty
  // std::function throws.
  Buyinternal(
      *row,
      [productId, onSuccess = std::move(onSuccess)](const IPaymentCallbackMsg&) {
        if (onSuccess) onSuccess(productId);
      },
      [onFail = std::move(onFail)](const IPaymentCallbackMsg& msg) {
        if (onFail) onFail(msg.GetMsg());
      });
}

void GameIAPManager::BuyItem(E_ITEMIAPType type, std::function<void(const std::string&)> onSuccess,
                             std::function<void(const std::string&)> onFail) {
  if (IAPProdcutItem* row = IAPProductstTable::GetItem(type)) {
    // Going through the identifier overload gives both forms the same log line and failure
    // handling.
    BuyItem(std::string(row->PurchaseID), std::move(onSuccess), std::move(onFail));
    return;
  }
  if (onFail) onFail("[6001]错误的参数，当前商品已下架，请稍后重试。");
}

// Fills just one success delegate, chosen by the row's flag: ITEM120 is consumable and uses
// consumableDelegate, ITEMTEST uses nonconsumableDelegate. The flag must agree with the kind
// registered in InitAllProducts.
void GameIAPManager::Buyinternal(const IAPProdcutItem& item, PaymentCallback successCallback,
                                 PaymentCallback failCallback) {
  GameStorePurchaserOptions option;
  option.product = item.PurchaseID;
  (item.IsConsumable ? option.consumableDelegate : option.nonconsumableDelegate) = std::move(successCallback);
  option.failDelegate = std::move(failCallback);
  if (VornakPaymentMgr* payment = VornakPaymentMgr::Instance()) payment->BuyProduct(option);
}

void GameIAPManager::RestorePurchase(std::function<void(const std::vector<std::string>&)> onDoneAction,
                                     std::function<void(const std::string&)> onFail) {
  if (VornakPaymentMgr* payment = VornakPaymentMgr::Instance())
    payment->RestorePurchases(std::move(onDoneAction), std::move(onFail));
}

std::string GameIAPManager::GetCurrencyTag(const std::string& tag) { return VornakPaymentMgr::GetCurrencyTag(tag); }

std::string GameIAPManager::GetPriceLabelByIndex(int no) {
  if (no < 0 || no >= static_cast<int>(IAPProductstTable::Data.size())) return "";
  const IAPProdcutItem& row = IAPProductstTable::Data[static_cast<size_t>(no)];
  // Row 1 as shipped gives the CNY sign followed by "3 CNY".
  return GetCurrencyTag(row.CurrencyType) + row.Price + " " + row.CurrencyType;
}

}  // namespace Game::Managers
