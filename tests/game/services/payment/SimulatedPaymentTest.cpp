// Purchases, restores and prices against the simulated Java payment plug-in of the Android run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PaymentTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/java/SimulatedPayment.h"
#include "store/GameProducts.h"

using namespace Game::Managers;
using engine::RuntimePlatform;

namespace {

// Sends purchases and restores from the shop through the Java bridge to the simulated payment
// sheet and checks what the callbacks bring back. StartAndroid has to run first, because it
// initialises the shop and waits for the price report. Buy and Restore then make a request, pass
// the request delay and return what was reported. The paid items and the order counter live in the
// data directory, so a second start on the same directory carries on from the first.
class SimulatedPayment : public PaymentTest {
 protected:
  void StartAndroid(const std::string& dataDir = "") {
    Start(RuntimePlatform::Android, dataDir);
    GameIAPManager::Init();
    h().Step(2);  // the price report arrives
  }
  // Buys a catalogue row and answers the payment sheet.
  std::vector<std::string> Buy(const char* id, const char* button) {
    std::vector<std::string> got;
    // Both callbacks write to the local list by reference, so the answer has to arrive before Buy
    // returns.
    GameIAPManager::BuyItem(
        id, [&got](const std::string& product) { got.push_back("ok " + product); },
        [&got](const std::string& why) { got.push_back("fail " + why); });
    PassRequestDelay();
    // A null button is for requests that are answered without a sheet, such as a refusal; nothing
    // is tapped then.
    if (!button) return got;
    engine::GameObject* b = engine::GameObject::Find(button);
    EXPECT_NE(b, nullptr) << "the payment sheet is shown";
    if (!b) return got;
    h().Tap(b->transform()->position());
    h().Step(2);
    return got;
  }
  std::vector<std::string> Restore() {
    // The placeholder tells a callback that never ran from one that ran with an empty list.
    std::vector<std::string> owned = {"no answer"};
    GameIAPManager::RestorePurchase([&owned](const std::vector<std::string>& ids) { owned = ids; });
    PassRequestDelay();
    h().Step(2);
    return owned;
  }
};

TEST_F(SimulatedPayment, PricesOfThePlugInReachTheCatalogue) {
  StartAndroid();
  EXPECT_EQ(IAPProductstTable::Data[0].LocalizedPrice, "18.00");
  EXPECT_EQ(com::zorbel::vornaks::VornakPaymentMgr::PriceDict.size(), 8u);
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(6), "￥228 CNY");
}

TEST_F(SimulatedPayment, ConfirmedAndCancelledPaymentsAndTheInventory) {
  engine::testing::TempDir dir;
  StartAndroid(dir.path());
  EXPECT_EQ(Buy(GameProducts::ITEM0, "PaySheetConfirm"),
            std::vector<std::string>{std::string("ok ") + GameProducts::ITEM0});
  EXPECT_EQ(engine::GameObject::Find(engine::java::kPaymentSheetName), nullptr) << "the sheet closed";
  auto cancelled = Buy(GameProducts::ITEMTEST, "PaySheetCancel");
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_TRUE(cancelled[0].starts_with(std::string("fail ") + GameProducts::ITEMTEST + ",6001,VXPAY")) << cancelled[0];
  // ITEM0 was paid but is consumable, and the payment for ITEMTEST was cancelled, so neither is
  // restored.
  EXPECT_TRUE(Restore().empty()) << "nothing non-consumable was paid for";

  EXPECT_EQ(Buy(GameProducts::ITEMTEST, "PaySheetConfirm"),
            std::vector<std::string>{std::string("ok ") + GameProducts::ITEMTEST});
  EXPECT_EQ(Restore(), std::vector<std::string>{GameProducts::ITEMTEST});
  EXPECT_TRUE(h().HasLog("OnRestoreCallback:{\"com.tarvodev.corvanelle.itemtest\":\"true\"}"));

  // The inventory and the order numbers hold across runs.
  StartAndroid(dir.path());
  EXPECT_EQ(Restore(), std::vector<std::string>{GameProducts::ITEMTEST});
  Buy(GameProducts::ITEM120, "PaySheetConfirm");
  // The cancelled payment used up a number too: three sheets in the first run, so this fourth one
  // is 00000004.
  EXPECT_TRUE(h().HasLog("[HostBridge] payment confirmed: VXPAY00000004"));
}

TEST_F(SimulatedPayment, TheSheetSurvivesASceneLoadAndASecondRequestIsRefused) {
  StartAndroid();
  std::vector<std::string> first = {};
  // Buy is not used here, since the sheet has to stay open, with its callbacks alive, across the
  // scene load.
  GameIAPManager::BuyItem(
      GameProducts::ITEM600, [&](const std::string& id) { first.push_back("ok " + id); },
      [&](const std::string& why) { first.push_back("fail " + why); });
  PassRequestDelay();
  h().Load("PaymentDemo");
  h().Step();
  auto second = Buy(GameProducts::ITEM0, nullptr);
  EXPECT_EQ(second, std::vector<std::string>{std::string("fail ") +
                                             com::zorbel::vornaks::VornakPaymentAndroidMgr::kPurchaseInFlight});
  engine::GameObject* confirm = engine::GameObject::Find("PaySheetConfirm");
  ASSERT_NE(confirm, nullptr);
  h().Tap(confirm->transform()->position());
  h().Step(2);
  // Exactly one entry: the refusal went to the second request's callback and left the first
  // request's callbacks in place.
  EXPECT_EQ(first, std::vector<std::string>{std::string("ok ") + GameProducts::ITEM600});
}

TEST_F(SimulatedPayment, OfflineAndBrokenInventory) {
  engine::testing::TempDir dir;
  // The text lacks its closing brace, so it does not parse. The temporary stream closes at the end
  // of the statement, so the file is complete before the start.
  std::ofstream(dir.path() + "/vornaks_payment_inventory.json") << "{\"owned\": [1, \"x\"], \"nextOrder\": -5";
  StartAndroid(dir.path());
  EXPECT_TRUE(Restore().empty()) << "an inventory that does not read starts empty";
  engine::Application::SetInternetReachable(false);
  EXPECT_EQ(Buy(GameProducts::ITEM0, nullptr), std::vector<std::string>{"fail Network Error"});
  EXPECT_EQ(engine::GameObject::Find(engine::java::kPaymentSheetName), nullptr);
  EXPECT_EQ(Restore(), std::vector<std::string>{"no answer"}) << "no restore without network";
}

}  // namespace
