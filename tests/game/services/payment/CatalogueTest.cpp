// The game's product catalogue and its purchase manager.
#include <gtest/gtest.h>

#include "PaymentTestSupport.h"
#include "store/GameProducts.h"

using namespace Game::Managers;
using com::zorbel::vornaks::GProductPrice;
using com::zorbel::vornaks::VornakPaymentMgr;
using engine::RuntimePlatform;

namespace {

// Adds nothing to PaymentTest; it gives these tests their own suite name.
class Catalogue : public PaymentTest {};

// The order of the rows matters as much as their content, because price labels are looked up by
// index. Prices do not identify a row: 18 and 228 both appear twice.
TEST_F(Catalogue, RowsAreTheShippedTable) {
  const auto& rows = IAPProductstTable::Data;
  ASSERT_EQ(rows.size(), 8u);
  const char* ids[] = {GameProducts::ITEM0,    GameProducts::ITEM120,  GameProducts::ITEM600,  GameProducts::ITEM1200,
                       GameProducts::ITEM2400, GameProducts::ITEM4800, GameProducts::ITEM9600, GameProducts::ITEMTEST};
  const char* prices[] = {"18", "3", "18", "30", "60", "118", "228", "228"};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].PurchaseID, ids[i]);
    EXPECT_EQ(rows[i].Price, prices[i]);
    EXPECT_EQ(rows[i].LocalizedPrice, rows[i].Price);
    EXPECT_EQ(rows[i].ItemName, rows[i].ItemDesc);
    EXPECT_FALSE(rows[i].ItemName.empty());
    EXPECT_EQ(rows[i].CurrencyType, "CNY");
    // The last row, ITEMTEST, is the one product that is not consumable.
    EXPECT_EQ(rows[i].IsConsumable, i != 7);
  }
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(0), "￥18 CNY");
  // With eight rows the last index is 7, so 8 is the first one past the end. Out of range on
  // either side gives an empty label.
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(8), "");
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(-1), "");
}

TEST_F(Catalogue, LookupsByTypeAndByIdentifier) {
  // Since two types share one value, a lookup by type stops at row 6. The ITEMTEST row can be
  // reached by its identifier instead.
  IAPProdcutItem* test = IAPProductstTable::GetItem(E_ITEMIAPType::ITEMTEST);
  ASSERT_NE(test, nullptr);
  EXPECT_EQ(test->PurchaseID, GameProducts::ITEM9600) << "ITEMTEST shares ITEM9600's value";
  EXPECT_EQ(IAPProductstTable::GetItem(static_cast<E_ITEMIAPType>(42)), nullptr);

  // Lookup by identifier ignores case but needs the whole text, so the shortened identifier below
  // finds nothing. The result points into Data itself, not at a copy, so a change made through it
  // would change the catalogue.
  IAPProdcutItem* upper = IAPProductstTable::GetItem("COM.TARVODEV.CORVANELLE.ITEM0");
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper, &IAPProductstTable::Data[0]);
  EXPECT_EQ(IAPProductstTable::GetItem("com.tarvodev.corvanelle.item"), nullptr);

  // Unlike GetItem, this check is case-sensitive: the upper-case ITEMTEST counts as consumable.
  // Unknown identifiers also give false, so false does not prove that the product exists.
  const std::pair<const char*, bool> noncosumable[] = {{"COM.TARVODEV.CORVANELLE.ITEMTEST", false},
                                                       {"com.tarvodev.corvanelle.itemtest", true},
                                                       {"com.tarvodev.corvanelle.item0", false},
                                                       {"unknown", false}};
  for (auto& [id, expected] : noncosumable) EXPECT_EQ(GameProducts::IsNoncosumable(id), expected) << id;
}

// UpdatePrice matches the table's keys exactly, though GetItem ignores case. The upper-case ITEM0
// key therefore changes nothing and row 0 keeps its 18. Identifiers stay as they were in the
// changed row too.
TEST_F(Catalogue, APriceTableChangesOnlyTheRowsItNames) {
  com::zorbel::vornaks::PriceTable prices = {
      {GameProducts::ITEM1200, GProductPrice(GameProducts::ITEM1200, "25", "25.00", "JPY")},
      {"COM.TARVODEV.CORVANELLE.ITEM0", GProductPrice("x", "1", "1", "USD")},  // exact match only
  };
  IAPProductstTable::UpdatePrice(prices);
  // A separate set of shipped rows is the yardstick, as Data has just been altered.
  const auto shipped = IAPProductstTable::InitialRows();
  for (size_t i = 0; i < shipped.size(); ++i) {
    const IAPProdcutItem& row = IAPProductstTable::Data[i];
    IAPProdcutItem expected = shipped[i];
    // The commas join three assignments into one statement, so the condition covers them all.
    if (i == 3) expected.Price = "25", expected.LocalizedPrice = "25.00", expected.CurrencyType = "JPY";
    EXPECT_EQ(row.Price, expected.Price) << i;
    EXPECT_EQ(row.LocalizedPrice, expected.LocalizedPrice) << i;
    EXPECT_EQ(row.CurrencyType, expected.CurrencyType) << i;
    EXPECT_EQ(row.PurchaseID, shipped[i].PurchaseID) << i;
  }
  // Only the code at the end follows the currency; the sign in front of the price stays the same.
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(3), "￥25 JPY");
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(0), "￥18 CNY");
}

// Lookup ignores case, yet the success callback gets the caller's own spelling and not the one in
// the catalogue. Code that compares the reported identifier has to allow for this.
TEST_F(Catalogue, PurchasesReportTheIdentifierAsTheCallerWroteIt) {
  GameIAPManager::Init();
  struct Case {
    const char* id;
    const char* success;
    const char* failure;
  };
  const Case cases[] = {
      {"COM.TARVODEV.CORVANELLE.ITEM0", "COM.TARVODEV.CORVANELLE.ITEM0", nullptr},
      {GameProducts::ITEMTEST, GameProducts::ITEMTEST, nullptr},
      {"com.example.nothing", nullptr, "IAPProdcutItem is null, check your productId: com.example.nothing"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> ok, fail;
    GameIAPManager::BuyItem(
        c.id, [&](const std::string& id) { ok.push_back(id); }, [&](const std::string& why) { fail.push_back(why); });
    EXPECT_TRUE(h().HasLog(std::string("GameIAPManager::BuyItem(),") + c.id));
    // The payment request goes out after a delay, so the result is read once that has passed.
    PassRequestDelay();
    // Whole lists are compared, which also catches a callback that runs twice or the wrong one
    // running as well.
    EXPECT_EQ(ok, c.success ? std::vector<std::string>{c.success} : std::vector<std::string>{}) << c.id;
    EXPECT_EQ(fail, c.failure ? std::vector<std::string>{c.failure} : std::vector<std::string>{}) << c.id;
  }
  std::vector<std::string> fail;
  // No row has type 9. The failure comes within the call, without the request delay, and its text
  // differs from the one for an unknown identifier.
  GameIAPManager::BuyItem(static_cast<E_ITEMIAPType>(9), nullptr, [&](const std::string& why) { fail.push_back(why); });
  EXPECT_EQ(fail, std::vector<std::string>{"[6001]错误的参数，当前商品已下架，请稍后重试。"});
  GameIAPManager::BuyItem(static_cast<E_ITEMIAPType>(9), nullptr, nullptr);  // no callbacks: nothing to call

  std::vector<std::string> byType;
  // A purchase by type still reports the product identifier.
  GameIAPManager::BuyItem(
      E_ITEMIAPType::ITEM600, [&](const std::string& id) { byType.push_back(id); }, nullptr);
  PassRequestDelay();
  EXPECT_EQ(byType, std::vector<std::string>{GameProducts::ITEM600});
}

TEST_F(Catalogue, FailuresOfThePaymentLayerReachOnFailWithTheirText) {
  Start(RuntimePlatform::Android);
  // The scripted plug-in is set up and installed after Start and before Init, so that the start-up
  // calls already go to it.
  ScriptedPaymentPlugin plugin;
  plugin.network = false;
  plugin.Install();
  GameIAPManager::Init();
  std::vector<std::string> fail;
  GameIAPManager::BuyItem(GameProducts::ITEM0, nullptr, [&](const std::string& why) { fail.push_back(why); });
  PassRequestDelay();
  EXPECT_EQ(fail, std::vector<std::string>{"Network Error"});
  // The test changes the plug-in already installed; the second purchase sees the new value without
  // another Install or Init.
  plugin.network = true;
  GameIAPManager::BuyItem(GameProducts::ITEM0, nullptr, [&](const std::string& why) { fail.push_back(why); });
  PassRequestDelay();
  // With the network up, the purchase stays open until the plug-in answers, so the test supplies
  // the answer itself.
  Answer("OnProcessPurchaseCallback", std::string(GameProducts::ITEM0) + ",6001,VX1");
  // The list still holds "Network Error" from the first purchase, hence the look at the last
  // entry.
  EXPECT_EQ(fail.back(), std::string(GameProducts::ITEM0) + ",6001,VX1") << "the plug-in's whole answer";
}

TEST_F(Catalogue, InitRegistersOnceAndCopiesTheReportedPrices) {
  Start(RuntimePlatform::Android);
  ScriptedPaymentPlugin plugin;
  plugin.Install();
  GameIAPManager::Init();
  // The second call must do nothing; the counts below would double if it registered again.
  GameIAPManager::Init();
  EXPECT_TRUE(GameIAPManager::IsInitialized);
  EXPECT_EQ(VornakPaymentMgr::Instance()->ProductDictionary.size(), 8u);
  // The dictionary's size cannot reveal a second registration, since the same keys would just be
  // written over. The log can: it would show 16 lines instead of 8.
  int added = 0;
  for (auto& [level, text] : h().logs) added += text.starts_with("[VornaksPaymentAndroidMgr]add product ");
  EXPECT_EQ(added, 8);
  EXPECT_EQ(plugin.Count("InitPlugin"), 1);
  EXPECT_EQ(plugin.Count("SetEnvironment"), 1);
  EXPECT_EQ(plugin.Count("GetPriceTable"), 1) << "the init action asks for prices after the environment is set";
  EXPECT_TRUE(VornakPaymentMgr::Instance()->ProductDictionary.at(GameProducts::ITEM0).Consumable);
  EXPECT_FALSE(VornakPaymentMgr::Instance()->ProductDictionary.at(GameProducts::ITEMTEST).Consumable);

  Answer("OnPriceGetCallback",
         R"({"com.tarvodev.corvanelle.item1200":{"Price":"25","LocalizedPrice":"25.00","CurrencyType":"JPY"}})");
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(3), "￥25 JPY");
  EXPECT_EQ(IAPProductstTable::Data[3].LocalizedPrice, "25.00");
  // A report that does not read leaves the last prices in the catalogue.
  Answer("OnPriceGetCallback", "{nonsense");
  // Neither an empty label nor the shipped price of 30 comes back: the last good report stays in
  // force.
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(3), "￥25 JPY");
}

TEST_F(Catalogue, RestoreWaitsHalfASecondAndPassesTheOwnedProducts) {
  Start(RuntimePlatform::Android);
  ScriptedPaymentPlugin plugin;
  plugin.Install();
  GameIAPManager::Init();
  // The starting entry shows whether the callback ran, even if it were to pass an empty list.
  std::vector<std::string> owned = {"untouched"};
  GameIAPManager::RestorePurchase([&](const std::vector<std::string>& ids) { owned = ids; });
  // Twenty frames at 60 a second are a third of a second, still short of the half-second wait.
  h().Step(20);
  EXPECT_EQ(plugin.Count("RestorePurchase"), 0);
  PassRequestDelay();
  EXPECT_EQ(plugin.Count("RestorePurchase"), 1);
  // The answer is an object keyed by product; the callback receives the keys as its list.
  Answer("OnRestoreCallback", R"({"com.tarvodev.corvanelle.itemtest":"true"})");
  EXPECT_EQ(owned, std::vector<std::string>{GameProducts::ITEMTEST});
}

// On the desktop nothing reports prices: the start-up price request still ends, and the catalogue
// keeps the prices it ships with.
TEST_F(Catalogue, OnTheDesktopThePriceRequestEndsWithTheShippedPrices) {
  Start(RuntimePlatform::Desktop);
  GameIAPManager::Init();
  int done = 0;
  GameIAPManager::RequestNetworkPrice([&] { ++done; });
  // The completion action has already run when the call returns, with no frame stepped.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(0), "￥18 CNY");
  EXPECT_EQ(GameIAPManager::GetPriceLabelByIndex(6), "￥228 CNY");
  std::vector<std::string> failed;
  // Restoring must end in the failure callback here; a call to the success one fails the test at
  // once.
  GameIAPManager::RestorePurchase([](const std::vector<std::string>&) { ADD_FAILURE() << "nothing was restored"; },
                                  [&](const std::string& why) { failed.push_back(why); });
  // Even a platform without purchases reports the failure through the delayed request, so the wait
  // is needed.
  PassRequestDelay();
  EXPECT_EQ(failed, std::vector<std::string>{"not available on this platform"});
}

}  // namespace
