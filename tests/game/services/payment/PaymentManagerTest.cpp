// The payment facade and the Java payment manager against a scripted plug-in.
#include <gtest/gtest.h>

#include "PaymentTestSupport.h"
#include "engine/platform/Application.h"

using namespace com::zorbel::vornaks;
using engine::RuntimePlatform;

namespace {

// What reached the callbacks of one purchase request.
struct Outcome {
  // One list per callback, so a test sees which callback ran, how often and with what message.
  std::vector<std::string> consumable, nonconsumable, fail;
  // The callbacks capture this object, so an Outcome has to stay in place for as long as the
  // manager may still call it. The slots can be switched off separately to ask for a product
  // without the callback of its kind.
  GameStorePurchaserOptions Options(const std::string& product, bool consumableSlot = true,
                                    bool nonconsumableSlot = true) {
    GameStorePurchaserOptions o;
    o.product = product;
    if (consumableSlot)
      o.consumableDelegate = [this](const IPaymentCallbackMsg& m) { consumable.push_back(m.GetMsg()); };
    if (nonconsumableSlot)
      o.nonconsumableDelegate = [this](const IPaymentCallbackMsg& m) { nonconsumable.push_back(m.GetMsg()); };
    o.failDelegate = [this](const IPaymentCallbackMsg& m) { fail.push_back(m.GetMsg()); };
    return o;
  }
  // Zero means the request is still waiting; one after a repeated answer means that the repeat
  // reached nobody.
  [[nodiscard]] size_t total() const { return consumable.size() + nonconsumable.size() + fail.size(); }
};

// Tests call StartAndroid() or Start() themselves, because the platform decides whether requests
// go to Java or are answered on the spot.
class PaymentManager : public PaymentTest {
 protected:
  // An Android run with a scripted plug-in and a catalogue of a consumable "p1" and a
  // non-consumable "n1".
  VornakPaymentAndroidMgr* StartAndroid() {
    Start(RuntimePlatform::Android);
    // Tables call StartAndroid() once per row on the same plug-in object. Without this reset the
    // recorded calls of earlier rows would spoil checks such as Count("PurchaseItem") == 1, and a
    // row that switched the network off would affect the next.
    plugin.calls.clear();
    plugin.network = true;
    plugin.Install();
    return Catalogue();
  }
  VornakPaymentAndroidMgr* Catalogue() { return StartTwoProductCatalogue(); }
  ScriptedPaymentPlugin plugin;
};

// The facade holds both requests back for the same delay, so they come due together. The manager
// has room for one waiting purchase: it sends the first and answers the second through the
// second's own fail callback.
TEST_F(PaymentManager, TwoQuickRequestsSendOnlyTheFirstAndTheSecondFailsAtOnce) {
  StartAndroid();
  VornakPaymentMgr* facade = VornakPaymentMgr::Instance();
  Outcome first, second;
  facade->BuyProduct(
      "n1", [&](const IPaymentCallbackMsg& m) { first.nonconsumable.push_back(m.GetMsg()); },
      [&](const IPaymentCallbackMsg& m) { first.fail.push_back(m.GetMsg()); });
  facade->BuyProduct(
      "n1", [&](const IPaymentCallbackMsg& m) { second.nonconsumable.push_back(m.GetMsg()); },
      [&](const IPaymentCallbackMsg& m) { second.fail.push_back(m.GetMsg()); });
  // Twenty steps are still short of the delay, so a request sent too early would be counted here.
  h().Step(20);
  EXPECT_EQ(plugin.Count("PurchaseItem"), 0) << "both requests wait half a second";
  PassRequestDelay();
  EXPECT_EQ(plugin.Count("PurchaseItem"), 1);
  ASSERT_EQ(second.fail, std::vector<std::string>{VornakPaymentAndroidMgr::kPurchaseInFlight});
  EXPECT_EQ(first.total(), 0u) << "the waiting purchase is untouched";

  Answer("OnProcessPurchaseCallback", "n1,9000,order-1");
  EXPECT_EQ(first.nonconsumable, std::vector<std::string>{"n1,9000,order-1"});
  EXPECT_EQ(second.nonconsumable.size(), 0u) << "the refused request never sees the waiting purchase's answer";
  EXPECT_EQ(second.fail.size(), 1u);

  // Once answered, the next request goes out.
  Outcome third;
  // Going to the manager directly skips the facade's delay, so the call is counted at once: one
  // from the first request plus this one makes 2.
  VornakPaymentAndroidMgr::Instance()->BuyConsumable(third.Options("p1"));
  EXPECT_EQ(plugin.Count("PurchaseItem"), 2);
  EXPECT_EQ(third.total(), 0u);
}

// An answer succeeds when it has at least three comma-separated fields, the first names a product
// in the catalogue and the second is 9000. "n1,9000,order-1" passes; "n1,9000" has the right code
// but two fields and fails. Fields after the third do no harm.
TEST_F(PaymentManager, PurchaseAnswersForANonConsumableProduct) {
  struct Case {
    const char* payload;
    bool success;
  };
  const Case cases[] = {
      {"n1,9000,order-1", true},
      {"n1,6001,order-1", false},
      {"n1,4000,order-1", false},
      {"n1,9000", false},          // a comma but fewer than three fields
      {"n1 9000 order-1", false},  // no comma at all
      {"zz,9000,order-1", false},  // not in the catalogue
      {",,", false},
      {"", false},
      {"n1,9000,order-1,extra,fields", true},
  };
  for (const auto& c : cases) {
    VornakPaymentAndroidMgr* android = StartAndroid();
    Outcome o;
    android->BuyConsumable(o.Options("n1"));
    ASSERT_TRUE(android->isPurchasing) << c.payload;
    Answer("OnProcessPurchaseCallback", c.payload);
    // The flag drops after failed and unreadable answers too. If it stayed set, the next purchase
    // would be refused as still in flight.
    EXPECT_FALSE(android->isPurchasing) << c.payload;
    EXPECT_TRUE(h().HasLog(std::string("OnProcessPurchaseCallback") + c.payload)) << c.payload;
    EXPECT_TRUE(o.consumable.empty()) << c.payload;
    if (c.success) {
      // The callback gets the payload whole, extra fields included, not just the order or the
      // product.
      EXPECT_EQ(o.nonconsumable, std::vector<std::string>{c.payload});
      EXPECT_TRUE(o.fail.empty()) << c.payload;
      EXPECT_TRUE(h().HasLog(std::string("nonconsumableDelegate") + c.payload));
      // All three callbacks were cleared: a repeated answer reaches nobody.
      Answer("OnProcessPurchaseCallback", c.payload);
      EXPECT_EQ(o.total(), 1u) << c.payload;
    } else {
      // The fail callback also receives the raw text, even when that text could not be split into
      // fields.
      EXPECT_EQ(o.fail, std::vector<std::string>{c.payload});
      EXPECT_TRUE(o.nonconsumable.empty()) << c.payload;
      // The callbacks stay stored: a later success still reaches the purchase.
      Answer("OnProcessPurchaseCallback", "n1,9000,order-2");
      EXPECT_EQ(o.nonconsumable, std::vector<std::string>{"n1,9000,order-2"}) << c.payload;
    }
  }
}

// p1 is consumable, so the non-consumable callback is not used in its place. The answer carries
// 9000, yet the request ends in the fail callback with the payload unchanged.
TEST_F(PaymentManager, SuccessWithoutTheCallbackOfTheProductsKindIsAFailure) {
  VornakPaymentAndroidMgr* android = StartAndroid();
  Outcome o;
  android->BuyConsumable(o.Options("p1", /*consumableSlot=*/false, /*nonconsumableSlot=*/true));
  Answer("OnProcessPurchaseCallback", "p1,9000,order-7");
  EXPECT_TRUE(o.nonconsumable.empty());
  EXPECT_EQ(o.fail, std::vector<std::string>{"p1,9000,order-7"});
}

TEST_F(PaymentManager, PurchaseSendsTheOrderStringAfterTheNetworkCheck) {
  // The order string is id, name, description and the consumable flag, each followed by a comma.
  // The short constructor uses the id for name and description too, hence "p1,p1,p1,true,".
  EXPECT_EQ(VornakPaymentAndroidMgr::OrderString(GameStoreProduct("p1", E_GameStoreConsumable::Consumable)),
            "p1,p1,p1,true,");
  // A comma inside the description is passed on as it is, so this string holds one comma more than
  // the fields alone would give.
  EXPECT_EQ(VornakPaymentAndroidMgr::OrderString(
                GameStoreProduct("n1", "Gem box", "A box, of gems", E_GameStoreConsumable::NonConsumable)),
            "n1,Gem box,A box, of gems,false,");
  VornakPaymentAndroidMgr* android = StartAndroid();
  Outcome o;
  android->BuyConsumable(o.Options("p1"));
  // Guards the index below: with fewer than two calls, size() - 2 would wrap around.
  ASSERT_GE(plugin.calls.size(), 2u);
  // The network check is the call directly before PurchaseItem, with no other Java call in
  // between.
  EXPECT_EQ(plugin.calls[plugin.calls.size() - 2].first, "GetNetworkAndIMEI");
  EXPECT_EQ(plugin.LastArgs("PurchaseItem"), std::vector<std::string>{"p1,p1,p1,true,"});
  EXPECT_TRUE(h().HasLog("product=p1"));
  EXPECT_TRUE(h().HasLog("product.isConsumable=True"));
  EXPECT_EQ(o.total(), 0u) << "the answer comes from the plug-in";
}

// Both rows fail inside BuyConsumable itself, so the fail callback, the alert and the cleared
// state can be checked without sending an answer.
TEST_F(PaymentManager, FailuresBeforeAnythingIsSentClearThePurchase) {
  struct Case {
    const char* what;
    bool network;
    const char* product;
    const char* message;
    const char* alert;
  };
  const Case cases[] = {
      {"no network", false, "p1", "Network Error", "当前网络不可用。\n请确认已开启网络或已获取网络权限"},
      {"unknown product", true, "zz", "Item not avaliable.", "暂时无法购买指定的商品"},
  };
  for (const auto& c : cases) {
    VornakPaymentAndroidMgr* android = StartAndroid();
    plugin.network = c.network;
    Outcome o;
    android->BuyConsumable(o.Options(c.product));
    EXPECT_EQ(o.fail, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(plugin.Count("PurchaseItem"), 0) << c.what;
    // The player sees an alert with title and text, and the log joins the same two with a colon.
    EXPECT_EQ(plugin.LastArgs("ShowAlartDialog"), (std::vector<std::string>{"错误", c.alert})) << c.what;
    EXPECT_TRUE(h().HasLog(std::string("错误:") + c.alert)) << c.what;
    EXPECT_FALSE(android->isPurchasing) << c.what;
    // These failures drop the stored callbacks, whereas a failed answer from the plug-in leaves
    // them in place. Nothing was sent, so no later answer can belong to this request.
    EXPECT_FALSE(android->failDelegate) << c.what;
    // The next purchase can start.
    plugin.network = true;
    // A separate Outcome keeps this purchase's answers apart from the failure already recorded in
    // o.
    Outcome next;
    android->BuyConsumable(next.Options("p1"));
    EXPECT_EQ(plugin.Count("PurchaseItem"), 1) << c.what;
  }
}

TEST_F(PaymentManager, PurchaseFailedAnswerAndAPurchaseThePlugInCannotTake) {
  VornakPaymentAndroidMgr* android = StartAndroid();
  Outcome o;
  android->BuyConsumable(o.Options("p1"));
  Answer("OnPurchaseFailedCallback", "user closed the sheet");
  EXPECT_EQ(o.fail, std::vector<std::string>{"user closed the sheet"});
  EXPECT_FALSE(android->isPurchasing);
  EXPECT_TRUE(h().HasLog("OnPurchaseFailedCallback"));

  // A plug-in without PurchaseItem never answers: the purchase must not stay in flight.
  plugin.scope->plugin().Instance("PurchaseItem",
                                  [](const engine::java::Call& c) -> engine::java::Result<engine::java::Value> {
                                    // The handler reports a Java error instead of returning a
                                    // value, which is how a call to a method the plug-in lacks
                                    // ends.
                                    return engine::java::Failure{"java.lang.NoSuchMethodError: " + c.member};
                                  });
  Outcome broken;
  android->BuyConsumable(broken.Options("p1"));
  // The failure arrives during BuyConsumable, without any message from the plug-in, and exactly
  // once. The ASSERT also protects the [0] below.
  ASSERT_EQ(broken.fail.size(), 1u);
  EXPECT_NE(broken.fail[0].find("NoSuchMethodError"), std::string::npos);
  EXPECT_FALSE(android->isPurchasing);
}

// Off Android the manager answers inside BuyConsumable and passes the bare product id, "p1", not
// the comma-separated form that the plug-in sends. Since each purchase is finished on return, the
// three requests can follow one another directly.
TEST_F(PaymentManager, DesktopPurchasesCompleteAtOnceWithoutJava) {
  Start(RuntimePlatform::Desktop);
  VornakPaymentAndroidMgr* android = Catalogue();
  Outcome known, nonconsumable, unknown, refusedNothing;
  android->BuyConsumable(known.Options("p1"));
  android->BuyConsumable(nonconsumable.Options("n1"));
  android->BuyConsumable(unknown.Options("zz"));
  EXPECT_EQ(known.consumable, std::vector<std::string>{"p1"});
  EXPECT_EQ(nonconsumable.nonconsumable, std::vector<std::string>{"n1"});
  EXPECT_EQ(unknown.fail, std::vector<std::string>{"Item not avaliable."});
  EXPECT_TRUE(h().HasLog("product found :p1"));
  EXPECT_TRUE(h().HasLog("not product found :zz"));
  EXPECT_FALSE(android->isPurchasing);
  EXPECT_TRUE(h().Events("plugin_call").empty()) << "no Java call is made off Android";
  EXPECT_TRUE(h().HasLog("[VornaksPaymentAndroidMgr] no Java payment plug-in on this platform; InitPlugin skipped"));
}

// Off Android there is no plug-in to answer: restore and the price request answer at once
// through their failure paths, and nothing is asked of Java.
TEST_F(PaymentManager, OffAndroidRestoreAndPricesAnswerAtOnce) {
  Start(RuntimePlatform::Desktop);
  VornakPaymentAndroidMgr* android = Catalogue();
  // The "old" entry is a marker: if the refused price request replaced or emptied the table, the
  // size check below would notice.
  VornakPaymentMgr::PriceDict = {{"old", GProductPrice("old", "1", "CNY")}};
  std::vector<std::string> reports;
  android->GetPriceTable([&](const std::string& raw) { reports.push_back(raw); });
  EXPECT_EQ(reports, std::vector<std::string>{VornakPaymentAndroidMgr::kNotOnThisPlatform}) << "answered at once";
  EXPECT_EQ(VornakPaymentMgr::PriceDict.size(), 1u) << "the price table is left as it was";

  std::vector<std::vector<std::string>> owned;
  std::vector<std::string> failed;
  android->RestorePurchases([&](const std::vector<std::string>& ids) { owned.push_back(ids); },
                            [&](const std::string& why) { failed.push_back(why); });
  EXPECT_EQ(failed, std::vector<std::string>{VornakPaymentAndroidMgr::kNotOnThisPlatform});
  EXPECT_TRUE(owned.empty()) << "owning nothing is not the answer: nothing was asked";
  // Offline makes no difference: the answer is still that there is no plug-in.
  engine::Application::SetInternetReachable(false);
  android->RestorePurchases([&](const std::vector<std::string>& ids) { owned.push_back(ids); },
                            [&](const std::string& why) { failed.push_back(why); });
  EXPECT_EQ(failed.size(), 2u);
  // Without a failure callback the manager stays silent; an empty list would tell the caller that
  // the player owns nothing.
  android->RestorePurchases([&](const std::vector<std::string>& ids) { owned.push_back(ids); });
  EXPECT_TRUE(owned.empty()) << "a caller without a failure callback hears nothing false";

  // Through the facade the restore answer comes after the request delay.
  VornakPaymentMgr::Instance()->RestorePurchases([&](const std::vector<std::string>& ids) { owned.push_back(ids); },
                                                 [&](const std::string& why) { failed.push_back(why); });
  // Still 2 right after the call, because the facade has only queued the request.
  EXPECT_EQ(failed.size(), 2u);
  PassRequestDelay();
  EXPECT_EQ(failed.size(), 3u);
  EXPECT_TRUE(h().Events("plugin_call").empty()) << "no Java call is made off Android";
  // Pins the text itself; the checks above compare against the constant and would pass whatever it
  // said.
  EXPECT_EQ(std::string(VornakPaymentAndroidMgr::kNotOnThisPlatform), "not available on this platform");
}

TEST_F(PaymentManager, FacadeChecksTheCatalogueAndDelaysRequests) {
  Start(RuntimePlatform::Desktop);
  VornakPaymentMgr* facade = VornakPaymentMgr::Instance();
  facade->Init(nullptr);
  facade->AddProducts(GameStoreProduct("p1", E_GameStoreConsumable::Consumable));
  std::vector<std::string> got;
  auto success = [&](const IPaymentCallbackMsg& m) { got.push_back("ok " + m.GetMsg()); };
  auto fail = [&](const IPaymentCallbackMsg& m) { got.push_back("fail " + m.GetMsg()); };

  // The missing environment is logged but does not stop the request: "ok p1" still arrives at the
  // end of the test.
  facade->BuyProduct("p1", success, fail);
  EXPECT_TRUE(h().HasLog("[VornaksPaymentMgr] ERROR : Please SetEnvironment first."));
  // The facade drops a product that is not in the catalogue with a log line alone, so the caller
  // must not wait for its fail callback.
  facade->BuyProduct("zz", success, fail);
  EXPECT_TRUE(h().HasLog("[VornaksPaymentMgr] product_id: [zz] not exist, please try AddProducts()"));
  // Twenty-five steps are still within the delay, so neither callback may have run yet.
  h().Step(25);
  EXPECT_TRUE(got.empty()) << "the request waits half a second of game time";
  PassRequestDelay();
  EXPECT_EQ(got, std::vector<std::string>{"ok p1"}) << "the unknown product reaches no callback";
}

TEST_F(PaymentManager, AddingAKnownProductKeepsTheFirst) {
  StartAndroid();
  VornakPaymentMgr* facade = VornakPaymentMgr::Instance();
  // Same id, but another name and another kind, so each check below would show it if the second
  // product had replaced the first.
  facade->AddProducts(GameStoreProduct("p1", "Second", "Second", E_GameStoreConsumable::NonConsumable));
  const ProductTable& catalogue = facade->GetProductDictionary();
  ASSERT_TRUE(catalogue.contains("p1"));
  EXPECT_EQ(catalogue.at("p1").ProductName, "p1");
  EXPECT_TRUE(catalogue.at("p1").Consumable);
  // The ignored second add writes no log line either, so the count stays at the one from the
  // catalogue's setup.
  EXPECT_EQ(h().CountLog("[VornaksPaymentAndroidMgr]add product p1"), 1);
  // Comparing addresses shows that facade and manager share one table object, not two tables with
  // equal content.
  EXPECT_EQ(&VornakPaymentAndroidMgr::Instance()->GetProductDictionary(), &catalogue) << "one catalogue";
}

TEST_F(PaymentManager, RestoreAnswersGiveTheProductsWhoseValueIsTrue) {
  struct Case {
    const char* payload;
    std::vector<std::string> owned;
  };
  // A product counts as owned when its value is exactly the text "true"; "TRUE" does not count.
  // One value of another type spoils the whole answer: in {"a":true,"b":"true"} not even b is
  // returned.
  const Case cases[] = {
      {R"({"a":"true","b":"false","c":"TRUE"})", {"a"}},
      {R"({"z":"true","m":"true","a":"true"})", {"z", "m", "a"}},  // the document's key order
      {"{}", {}},
      {"a,true", {}},                                       // no braces
      {R"({"a":"true")", {}},                               // not JSON
      {R"({"a":true,"b":"true"})", {}},                     // not a map of texts
      {R"(["{","}"])", {}},                                 // braces, but an array
      {"\xEF\xBB\xBF{\"a\":\"true\"}\xEF\xBB\xBF", {"a"}},  // byte-order marks at both ends
  };
  for (const auto& c : cases) {
    VornakPaymentAndroidMgr* android = StartAndroid();
    std::vector<std::vector<std::string>> answers;
    android->RestorePurchases([&](const std::vector<std::string>& ids) { answers.push_back(ids); });
    EXPECT_EQ(plugin.Count("RestorePurchase"), 1) << c.payload;
    Answer("OnRestoreCallback", c.payload);
    // An unreadable payload still produces one answer, an empty list, so the caller is not left
    // waiting.
    ASSERT_EQ(answers.size(), 1u) << c.payload;
    EXPECT_EQ(answers[0], c.owned) << c.payload;
    EXPECT_EQ(plugin.Count("SaveInventory"), 1) << c.payload;
    // If the callback fails to take the products, nothing has been marked as saved yet, which is
    // why the order matters.
    EXPECT_EQ(plugin.calls.back().first, "SaveInventory") << "saved after the answer was delivered";
    // The restore callback is kept for later answers.
    Answer("OnRestoreCallback", R"({"b":"true"})");
    EXPECT_EQ(answers.size(), 2u) << c.payload;
  }
}

// The network is checked before anything is sent. An answer that arrives anyway finds no callback,
// so it is logged, and SaveInventory is not called because nobody received the products.
TEST_F(PaymentManager, RestoreWithoutNetworkOrWithoutACallback) {
  VornakPaymentAndroidMgr* android = StartAndroid();
  engine::Application::SetInternetReachable(false);
  int calls = 0;
  android->RestorePurchases([&](const std::vector<std::string>&) { ++calls; });
  EXPECT_EQ(plugin.Count("RestorePurchase"), 0);
  Answer("OnRestoreCallback", R"({"a":"true"})");
  EXPECT_EQ(calls, 0) << "an offline restore forgets its callback";
  EXPECT_TRUE(h().HasLog("OnRestoreCallback delegate is null"));
  EXPECT_EQ(plugin.Count("SaveInventory"), 0);
}

TEST_F(PaymentManager, PriceReportsReplaceTheTableOnlyWhenTheyRead) {
  struct Case {
    const char* what;
    const char* payload;
    bool replaced;
    // The table starts with the single "old" entry, so 1 together with replaced == false means
    // that it was left alone.
    size_t entries;
  };
  // The new table takes over as a whole or not at all: one entry of the wrong shape keeps the old
  // prices, while "{}" reads correctly and empties the table. Plain numbers are accepted for
  // prices and turned into text; an array is not.
  const Case cases[] = {
      {"empty object", "{}", true, 0},
      {"no braces", "p1:25", false, 1},
      {"not JSON", "{p1:25}", false, 1},
      {"entry not an object", R"({"p1":25})", false, 1},
      {"member not a text", R"({"p1":{"Price":[1]}})", false, 1},
      {"numbers as texts", R"({"p1":{"Price":25,"LocalizedPrice":25.5,"CurrencyType":"JPY"}})", true, 1},
      {"two products", R"({"p1":{"Price":"6"},"n1":{"Price":"12"}})", true, 2},
  };
  for (const auto& c : cases) {
    VornakPaymentAndroidMgr* android = StartAndroid();
    VornakPaymentMgr::PriceDict = {{"old", GProductPrice("old", "1", "CNY")}};
    std::vector<std::string> reports;
    android->GetPriceTable([&](const std::string& raw) { reports.push_back(raw); });
    EXPECT_EQ(plugin.Count("GetPriceTable"), 1);
    Answer("OnPriceGetCallback", c.payload);
    // The caller gets the raw payload even when it did not read and the table kept its old
    // content.
    EXPECT_EQ(reports, std::vector<std::string>{c.payload}) << c.what;
    EXPECT_EQ(VornakPaymentMgr::PriceDict.contains("old"), !c.replaced) << c.what;
    EXPECT_EQ(VornakPaymentMgr::PriceDict.size(), c.entries) << c.what;
    EXPECT_TRUE(h().HasLog(std::string("OnPriceGetCallback :") + c.payload)) << c.what;
  }
  // Uses the table that the last row of the loop left behind, where p1 has a price of 6 and no
  // other member.
  EXPECT_EQ(VornakPaymentMgr::GetLocalPrice("p1"), GProductPrice("", "6", "", "")) << "members left out are empty";
}

TEST_F(PaymentManager, PricesCurrencyTagsAndDefaults) {
  // An id without a price gives this fixed default instead of failing, so callers need no lookup
  // of their own first.
  EXPECT_EQ(VornakPaymentMgr::GetLocalPrice("nothing"), GProductPrice("null", "0", "0", "CNY"));
  // 25 becomes "25" and 25.5 becomes "25.5": the number is written without padding or trailing
  // zeros.
  VornakPaymentMgr::PriceDict = GProductPrice::ParseJsonData(R"({"p1":{"Price":25,"LocalizedPrice":25.5}})");
  EXPECT_EQ(VornakPaymentMgr::GetLocalPrice("p1").Price, "25");
  EXPECT_EQ(VornakPaymentMgr::GetLocalPrice("p1").LocalizedPrice, "25.5");
  EXPECT_TRUE(GProductPrice::ParseJsonData("{broken").empty());
  EXPECT_TRUE(h().HasLog("parse error")) << "the reason is logged";

  // Codes match without regard to case but must match entirely: "Eur" gives the euro sign, whereas
  // "CNYX" falls through to the dollar sign, the answer for codes it does not know.
  const std::pair<const char*, const char*> tags[] = {{"cny", "￥"}, {"jpy", "￥"}, {"JPY", "￥"}, {"Eur", "€"},
                                                      {"USD", "$"},  {"", "$"},     {"CNYX", "$"}};
  for (auto& [code, tag] : tags) EXPECT_EQ(VornakPaymentMgr::GetCurrencyTag(code), tag) << code;

  // Blanks around a number and a leading plus are allowed, but the rest must be a number to its
  // end: "12abc" gives 0, not 12. "nan" and "inf" also give 0, which keeps non-finite values out
  // of price sums. The fractions are exact in binary, so comparing floats with == works here.
  const std::pair<const char*, float> prices[] = {{"25", 25}, {" 6.5 ", 6.5f}, {"0.125", 0.125f},
                                                  {"", 0},    {"abc", 0},      {"12abc", 0},
                                                  {"nan", 0}, {"inf", 0},      {"+3", 3}};
  for (auto& [text, value] : prices) EXPECT_EQ(ParsePriceOrZero(text), value) << text;
}

TEST_F(PaymentManager, PurchaseRequestReportsRememberThePaymentMethod) {
  VornakPaymentAndroidMgr* android = StartAndroid();
  struct Case {
    const char* payload;
    const char* method;  // remembered afterwards
  };
  // The order of the rows matters, because one manager serves the whole loop: the two short
  // payloads must leave the "wxpay" of the first row in place. The method is the fourth field; an
  // empty third field is accepted and a fifth is ignored.
  const Case cases[] = {
      {"order-1,p1,6,wxpay", "wxpay"},
      {"order-2,p1,6", "wxpay"},  // fewer than four fields: ignored
      {"order-3", "wxpay"},       // no comma: ignored
      {"order-4,p1,,alipay,more", "alipay"},
  };
  for (const auto& c : cases) {
    Answer("OnRequestPurchaseCallback", c.payload);
    EXPECT_EQ(android->lastPaymentMethod, c.method) << c.payload;
    EXPECT_TRUE(h().HasLog(std::string("OnRequestPurchaseCallback :") + c.payload));
  }
}

TEST_F(PaymentManager, RequestsAndSuccessesAreReportedToTheTrackerWithTheReportedPrice) {
  VornakPaymentAndroidMgr* android = StartAndroid();
  // Only n1 gets a price, so p1 can serve further down as the product without one.
  VornakPaymentMgr::PriceDict = {{"n1", GProductPrice("n1", "6", "JPY")}};
  // Reads the recorded events afresh on each use, so a later call also sees events added since the
  // previous one.
  auto calls = [&](const char* call) {
    std::vector<nlohmann::ordered_json> out;
    for (auto& e : h().Events("analytics_sdk"))
      if (e.value("call", "") == call) out.push_back(e);
    return out;
  };
  Answer("OnRequestPurchaseCallback", "order-1,n1,ignored,wxpay");
  auto placed = calls("order_placed");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]["order"]["orderId"], "order-1");
  // The table's price of "6" is reported times one hundred, hence 600; the text "ignored" in the
  // answer has no influence.
  EXPECT_EQ(placed[0]["order"]["total"], 600) << "the local price, not the answer's third field";
  EXPECT_EQ(placed[0]["order"]["currency"], "JPY");

  Outcome o;
  android->BuyConsumable(o.Options("n1"));
  Answer("OnProcessPurchaseCallback", "n1,9000,order-1");
  auto paid = calls("order_paid");
  ASSERT_EQ(paid.size(), 1u);
  // The purchase answer carries no payment method, so the request report has to come before it for
  // this value to be known.
  EXPECT_EQ(paid[0]["paymentType"], "wxpay") << "the method of the request report";
  EXPECT_EQ(paid[0]["order"]["orderId"], "order-1");

  // A product without a reported price is placed at 0 and its success is not reported.
  Answer("OnRequestPurchaseCallback", "order-2,p1,ignored,alipay");
  EXPECT_EQ(calls("order_placed").back()["order"]["total"], 0);
  android->BuyConsumable(o.Options("p1"));
  Answer("OnProcessPurchaseCallback", "p1,9000,order-2");
  EXPECT_EQ(o.consumable.size(), 1u);
  // Still 1, from n1: the p1 purchase reached its callback, but without a price it adds no paid
  // event.
  EXPECT_EQ(calls("order_paid").size(), 1u);
}

// Puts both kinds of answer into one list with a prefix, so a test can check their order as well
// as their text.
struct RecordingLogin : ILoginCallback {
  std::vector<std::string> got;
  void OnLoginComplete(const std::string& msg) override { got.push_back("complete " + msg); }
  void OnLoginFailed(const std::string& error) override { got.push_back("failed " + error); }
};

TEST_F(PaymentManager, LoginAnswersReachTheCachedCallbackOnce) {
  StartAndroid();
  auto login = std::make_shared<RecordingLogin>();
  VornakPaymentMgr::Instance()->Login(login);
  EXPECT_EQ(plugin.Count("Login"), 1);
  EXPECT_TRUE(h().HasLog("mVornaksInstance.Call(Login);"));
  Answer("OnLoginComplete", "user-1");
  // The first answer uses up the stored callback, so this second one must leave the list at a
  // single entry.
  Answer("OnLoginFailed", "late");
  EXPECT_EQ(login->got, std::vector<std::string>{"complete user-1"});
  // Logging in again stores the callback anew; the same object may be used twice, and its list
  // simply continues.
  VornakPaymentMgr::Instance()->Login(login);
  Answer("OnLoginFailed", "no account");
  EXPECT_EQ(login->got.back(), "failed no account");
}

TEST_F(PaymentManager, EnvironmentSandboxAndAssets) {
  Start(RuntimePlatform::Android);
  // Installed before Init so that the InitPlugin call made during setup is recorded and can be
  // counted.
  plugin.Install();
  int initActions = 0;
  VornakPaymentMgr* facade = VornakPaymentMgr::Instance();
  facade->EnablePaymentSandbox(true);
  EXPECT_EQ(plugin.Count("EnablePaymentSandbox"), 0) << "no platform manager before Init";
  facade->Init([&] { ++initActions; });
  // Adds 100 rather than 1, so that if this action ran as well, the total would show which of the
  // two was called.
  facade->Init([&] { initActions += 100; });
  EXPECT_EQ(plugin.Count("InitPlugin"), 1);
  EXPECT_TRUE(VornakPaymentAndroidMgr::Initialized());
  facade->SetEnvironment();
  EXPECT_TRUE(facade->bIsEnvSet);
  EXPECT_EQ(initActions, 1);
  EXPECT_TRUE(h().HasLog("mVornaksInstance.Call(SetEnvironment);"));
  EXPECT_TRUE(h().HasLog("onInitAction.Invoke();"));
  facade->EnablePaymentSandbox(true);
  EXPECT_TRUE(h().HasLog("Sandbox enabled :True"));
  ASSERT_EQ(plugin.Count("EnablePaymentSandbox"), 1);
  // The scripted plug-in records the type of this argument, not its value; the log line above is
  // what shows that it was true.
  EXPECT_EQ(plugin.LastArgs("EnablePaymentSandbox"), std::vector<std::string>{"boolean"});

  VornakPaymentAndroidMgr* android = VornakPaymentAndroidMgr::Instance();
  EXPECT_EQ(android->Internal_ReadFromAssets("pay.json"), "{\"ALIPAY_APP_ID\":\"2021\"}");
  EXPECT_TRUE(h().HasLog("[PAYMENTMGR] Internal_ReadFromAssets:pay.json"));
  EXPECT_EQ(engine::GameObject::Find("VornakPaymentAndroidMgr"), android->gameObject());
}

TEST_F(PaymentManager, ChannelSettingsFallBackToTheDefaults) {
  struct Case {
    const char* what;
    std::string text;
    bool read;
  };
  const Case cases[] = {
      {"plain", R"({"ALIPAY_APP_ID":"2021","ACTIVE_WXPAY":false,"USE_DEBUG_MODE":true})", true},
      {"byte-order marks",
       "\xEF\xBB\xBF\xEF\xBB\xBF{\"ALIPAY_APP_ID\":\"2021\",\"ACTIVE_WXPAY\":false,"
       "\"USE_DEBUG_MODE\":true}\xEF\xBB\xBF",
       true},
      {"no braces", "ALIPAY_APP_ID=2021", false},
      {"not JSON", "{ALIPAY_APP_ID:2021}", false},
      {"wrong type", R"({"ALIPAY_APP_ID":2021})", false},
  };
  for (const auto& c : cases) {
    // A new object per row, so the values expected after a failed read are the defaults and not
    // leftovers of an earlier row.
    VornakPaymentAndroidMgr::AndroidConfig config;
    config.ReadConfig(c.text);
    EXPECT_EQ(config.Config.ALIPAY_APP_ID, c.read ? "2021" : "") << c.what;
    // The texts that read set this to false and the default is true, so the expectation is the
    // reverse of read.
    EXPECT_EQ(config.Config.ACTIVE_WXPAY, !c.read) << c.what;
    // No row mentions this member, so it shows that a setting left out of a readable text keeps
    // its default.
    EXPECT_TRUE(config.Config.ACTIVE_ALIPAY) << c.what;
    EXPECT_EQ(config.Config.USE_DEBUG_MODE, c.read) << c.what;
  }
  EXPECT_TRUE(h().HasLog("Load QAndroidConfigFile... ok"));
  EXPECT_TRUE(h().HasLog("Load QAndroidConfigFile... failed"));
}

TEST_F(PaymentManager, ASecondManagerRemovesItselfAndTheFirstSurvivesSceneLoads) {
  Start(RuntimePlatform::Desktop);
  VornakPaymentAndroidMgr* first = VornakPaymentAndroidMgr::Instance();
  ASSERT_NE(first, nullptr);
  // The reference tests false once its object is destroyed, so it can be checked after the step,
  // where a raw pointer could not.
  engine::Ref<engine::GameObject> other = engine::GameObject::Create("Other");
  other->AddComponent<VornakPaymentAndroidMgr>();
  // The removal is checked after a step, not straight after AddComponent.
  h().Step();
  EXPECT_FALSE(other) << "the second manager's object is gone";
  h().Load("StartUp");
  h().Step();
  EXPECT_EQ(VornakPaymentAndroidMgr::Instance(), first);
}

TEST_F(PaymentManager, MalformedAnswersNeverBreakTheManager) {
  // 65536 commas, which split into 65537 empty fields: plenty of fields, but no product and no
  // code.
  const std::string huge(1 << 16, ',');
  // Mixes broken JSON, JSON of the wrong shape, bytes that are not UTF-8 and near misses.
  // ",9000,order" has three fields and the accepted code, but its empty product id is not in the
  // catalogue.
  const std::vector<std::string> payloads = {
      "",         ",",           ",,,,",
      "{",        "}",           "{}",
      "{\"a\":}", "\xff\xfe",    "p1,\xff,\xfe",
      huge,       "[1,2,3]",     R"({"p1":{"p1":{"p1":{}}}})",
      "null",     ",9000,order", "{\"\":\"true\"}",
  };
  const char* methods[] = {"OnRequestPurchaseCallback",
                           "OnProcessPurchaseCallback",
                           "OnPurchaseFailedCallback",
                           "OnRestoreCallback",
                           "OnPriceGetCallback",
                           "OnLoginComplete",
                           "OnLoginFailed",
                           "NoSuchMethod"};
  // A purchase, a restore and a price request are opened first, so the messages meet stored
  // callbacks instead of being dropped for lack of a receiver.
  VornakPaymentAndroidMgr* android = StartAndroid();
  Outcome o;
  android->BuyConsumable(o.Options("p1"));
  android->RestorePurchases([](const std::vector<std::string>&) {});
  android->GetPriceTable([](const std::string&) {});
  // Sends each of the 15 payloads to each of the 8 methods, 120 messages in one run without a
  // restart, so state left by one message is there when the next arrives. The last method name
  // does not exist and must be survived too.
  for (const auto& payload : payloads)
    for (const char* method : methods) engine::java::SendMessageToGame("VornakPaymentAndroidMgr", method, payload);
  h().Step(2);
  EXPECT_FALSE(android->isPurchasing);
  EXPECT_TRUE(o.consumable.empty()) << "no malformed answer is taken for a success";
  EXPECT_FALSE(o.fail.empty());
  // The manager still works afterwards.
  Outcome next;
  // This request replaces the callbacks stored for o, which is why its answer is looked for in
  // next.
  android->BuyConsumable(next.Options("p1"));
  Answer("OnProcessPurchaseCallback", "p1,9000,order-9");
  EXPECT_EQ(next.consumable, std::vector<std::string>{"p1,9000,order-9"});
}

}  // namespace
