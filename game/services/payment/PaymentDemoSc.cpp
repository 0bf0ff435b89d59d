/*
 * Drives the purchase, restore, advert and sharing calls from buttons and reports what comes back
 * through SetStatus. Start initialises the payment layer before the first label refresh, because
 * the labels ask it for prices. Buy and Restore choose between the fake store and GameIAPManager
 * by useFakeStore, and give either route callbacks that end in the same status texts. Those
 * callbacks may run after the screen is gone, so they hold a Ref and test it first.
 */
#include "services/payment/PaymentDemoSc.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "services/payment/VornakPaymentPCStubMgr.h"
#include "services/share/VornaksNativeShare.h"
#include "store/GameAdManager.h"
#include "store/GameConsts.h"
#include "store/GameIAPManager.h"

using Game::Managers::GameIAPManager;
using Game::Managers::IAPProdcutItem;
using Game::Managers::IAPProductstTable;

void PaymentDemoSc::Start() {
  // Opened straight from the command line, the payment layer may not have started yet.
  GameIAPManager::Init();
  RefreshLabels();
  if (FakeStoreLabel) FakeStoreLabel->text = useFakeStore ? "Fake store: on" : "Fake store: off";
}

// Rebuilding the captions each frame lets them follow whatever price label the manager returns at
// that moment, without a change event.
void PaymentDemoSc::Update() { RefreshLabels(); }

void PaymentDemoSc::RefreshLabels() {
  // The shorter of the two lists sets the limit, so a scene with fewer captions than catalogue
  // rows, or more, stays within both.
  for (size_t i = 0; i < ItemLabels.size() && i < IAPProductstTable::Data.size(); ++i)
    if (engine::Text* label = ItemLabels[i].get())
      label->text =
          IAPProductstTable::Data[i].ItemName + "\n" + GameIAPManager::GetPriceLabelByIndex(static_cast<int>(i));
}

void PaymentDemoSc::SetStatus(const std::string& text) {
  status = text;
  if (StatusText) StatusText->text = text;
  engine::Log::Info("[PaymentDemo] " + text);
}

void PaymentDemoSc::Buy(int row) {
  if (row < 0 || row >= static_cast<int>(IAPProductstTable::Data.size())) return;
  const IAPProdcutItem item = IAPProductstTable::Data[static_cast<size_t>(row)];
  engine::Ref<PaymentDemoSc> self(this);
  auto bought = [self](const std::string& id) {
    if (self) self->SetStatus("bought " + id);
  };
  auto failed = [self](const std::string& why) {
    if (self) self->SetStatus("purchase failed: " + why);
  };
  // The status is set before the request, so a callback that runs inside the purchase call is not
  // overwritten by "buying".
  SetStatus("buying " + item.PurchaseID);
  if (!useFakeStore) {
    GameIAPManager::BuyItem(item.PurchaseID, bought, failed);
    return;
  }
  auto* store = com::zorbel::vornaks::VornakPaymentPCStubMgr::Instance();
  if (!store) return;
  // The row's IsConsumable flag selects which success delegate receives the handler. Both
  // delegates would do the same here: ignore the store's message and report the identifier
  // captured from the row.
  com::zorbel::vornaks::GameStorePurchaserOptions option;
  option.product = item.PurchaseID;
  (item.IsConsumable ? option.consumableDelegate : option.nonconsumableDelegate) =
      [bought, id = item.PurchaseID](const com::zorbel::vornaks::IPaymentCallbackMsg&) { bought(id); };
  option.failDelegate = [failed](const com::zorbel::vornaks::IPaymentCallbackMsg& msg) {
    // The dialog's Cancel carries no message text, so an empty text is shown as "cancelled" and
    // not as a blank reason.
    failed(msg.GetMsg().empty() ? "cancelled" : msg.GetMsg());
  };
  store->BuyConsumable(option);
}

void PaymentDemoSc::Restore() {
  engine::Ref<PaymentDemoSc> self(this);
  SetStatus("restoring");
  auto restored = [self](const std::vector<std::string>& ids) {
    if (!self) return;
    std::string list;
    // The separator is added only once the list has content: "a" and "b" give "owned: a, b", and
    // an empty result gives "owned: none".
    for (const auto& id : ids) list += (list.empty() ? "" : ", ") + id;
    self->SetStatus("owned: " + (list.empty() ? std::string("none") : list));
  };
  auto failed = [self](const std::string& why) {
    if (self) self->SetStatus("restore failed: " + why);
  };
  if (useFakeStore) {
    if (auto* store = com::zorbel::vornaks::VornakPaymentPCStubMgr::Instance())
      store->RestorePurchases(restored, failed);
    return;
  }
  GameIAPManager::RestorePurchase(restored, failed);
}

void PaymentDemoSc::ShowInterstitial() {
  SetStatus("interstitial");
  if (GameAdManager* adverts = GameAdManager::Instance()) adverts->ShowInterstitial();
}

void PaymentDemoSc::Share() {
  SetStatus("sharing a screenshot");
  if (auto* share = com::zorbel::vornaks::VornaksNativeShare::Instance())
    share->ShareScreenShot("Velmora", "Slap your way through five duels!", GameConsts::GAME_INFO_URL());
}

void PaymentDemoSc::ToggleFakeStore() {
  // Buy and Restore read the flag when they are called, so switching does not redirect a request
  // already under way.
  useFakeStore = !useFakeStore;
  if (FakeStoreLabel) FakeStoreLabel->text = useFakeStore ? "Fake store: on" : "Fake store: off";
  SetStatus(useFakeStore ? "purchases go through the fake store" : "purchases go through the payment manager");
}
