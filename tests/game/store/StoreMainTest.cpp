// The store screen: the first visit, purchases through the package's dialog, the buttons by
// language, the panels' press rules and purchases that complete while the screen is busy.
#include <limits>

#include "StoreFixture.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/iap/InAppPurchasing.h"

namespace {

using engine::PlayerPrefs;

using StoreMainTest = StoreFixture;

// Plays the store screen as a player would, by taps and stepped frames, and compares the labels,
// StoreStatus, PlayerPrefs and the updates recorded by the scripted cloud. OpenStore has to run
// before a test reads the screen or the cloud, because it builds the harness and puts a new record
// into cloud. StoreStatus ties the tests together: 0 with nothing open, 1 for the policy panel, 2
// for the legal notice, 3 for the thanks. A launch reuses the fixture's data folder, so tests that
// launch in a loop must not leave saved counts behind.
TEST_F(StoreMainTest, AFirstVisitShowsNothingOwned) {
  OpenStore();
  EXPECT_EQ(Label("ItemCount1"), "0");
  EXPECT_EQ(Label("ItemCount2"), "0");
  EXPECT_EQ(Label("ItemCount3"), "0");
  EXPECT_EQ(Store()->StoreStatus, 0);
  EXPECT_EQ(HelkaState(), "Wait");
  EXPECT_FALSE(Shown("ThanksMessage"));
  // The package wrote each product's price; the label shows it in the game's font.
  EXPECT_EQ(Label("BuyItem1/ItemPrice"), engine::iap::Catalog::Find("com.velmora.game.donation.tea")->price);
  EXPECT_EQ(Label("BuyItem2/ItemName"), "A slice of tart");
}

// Two rounds are needed to tell a repeatable purchase from a one-time one: the count, the cloud
// update, the log line and the receipt must come a second time too.
TEST_F(StoreMainTest, BuyingItem2TwiceCountsStoresSendsAndCheersEachTime) {
  OpenStore();
  int goods = 0;
  std::string last = HelkaState();
  // Counts entries into Good, not frames spent in it: Wait, Good, Good, Wait adds one. Since last
  // outlives the call, a Good that began during the frames Buy stepped itself is still seen as a
  // change from Wait.
  auto watch = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      h->Step();
      std::string now = HelkaState();
      if (now == "Good" && last != "Good") ++goods;
      last = now;
    }
  };
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    Buy(2);
    EXPECT_EQ(Store()->StoreStatus, 3);
    EXPECT_TRUE(Shown("ThanksMessage"));
    EXPECT_FALSE(Store()->ItemsBtn[0]->interactable);
    EXPECT_EQ(Label("ItemCount2"), std::to_string(round));
    // The item buttons are locked while the message is up, so it has to be closed before the next
    // round can tap BuyItem2.
    TapAt({0, -900, 0});  // any press closes the message
    EXPECT_FALSE(Shown("ThanksMessage"));
    EXPECT_EQ(Store()->StoreStatus, 0);
    watch(150);
    EXPECT_EQ(goods, round);
    EXPECT_EQ(HelkaState(), "Wait") << "back to waiting once Good has played through";
  }
  EXPECT_EQ(PlayerPrefs::GetInt("adsItem2"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("C_sv_00_rc"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("adsItem1"), 0);
  EXPECT_FALSE(PlayerPrefs::dirty()) << "each purchase is written to disk at once";
  ASSERT_EQ(cloud->updates.size(), 2u);
  // An update carries the total so far and not the increase, "1" and then "2", while C_sv_00_rc
  // stays at "1" however often the player buys.
  EXPECT_EQ(cloud->updates[0], (std::map<std::string, std::string>{{"adsItem2", "1"}, {"C_sv_00_rc", "1"}}));
  EXPECT_EQ(cloud->updates[1], (std::map<std::string, std::string>{{"adsItem2", "2"}, {"C_sv_00_rc", "1"}}));
  EXPECT_EQ(h->CountLog("Item2を購入"), 2);
  EXPECT_EQ(engine::iap::Purchasing::ReceiptCount("com.velmora.game.donation.tartslice"), 2);
}

// Adding one to the largest int would be signed overflow, which C++ leaves undefined, so the count
// has to stay at the limit.
TEST_F(StoreMainTest, APurchaseCountStopsAtTheLargestIntOnTheDeviceAndInTheCloud) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    // Item 1 starts one below the limit and must still reach it; items 2 and 3 start on it and
    // must not move.
    int item, stored, want;
  } cases[] = {{1, kMax - 1, kMax}, {2, kMax, kMax}, {3, kMax, kMax}};
  OpenStore();
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item) + " from " + std::to_string(c.stored));
    std::string key = "adsItem" + std::to_string(c.item);
    // Written after the store has opened, so the purchase has to start from the stored value and
    // not from a count the screen read when it loaded.
    PlayerPrefs::SetInt(key, c.stored);
    Buy(c.item);
    EXPECT_EQ(PlayerPrefs::GetInt(key), c.want);
    EXPECT_EQ(Label("ItemCount" + std::to_string(c.item)), std::to_string(c.want));
    ASSERT_FALSE(cloud->updates.empty());
    // The store is opened once for the three cases and the record keeps growing, so only the last
    // update belongs to this purchase.
    EXPECT_EQ(cloud->updates.back(),
              (std::map<std::string, std::string>{{key, std::to_string(c.want)}, {"C_sv_00_rc", "1"}}));
    TapAt({0, -900, 0});  // closes the thanks
    h->Step(150);
  }
}

// A click whose press and release land in one frame completes the purchase inside the package's
// click, before the screen reads the frame's press: that press was made on the sheet, not on the
// thanks, and leaves the thanks shown.
TEST_F(StoreMainTest, AClickPressedAndReleasedInOneFrameStillShowsTheThanks) {
  OpenStore();
  Tap("BuyItem1");
  h->Step();
  engine::GameObject* ok = engine::GameObject::Find("IapOK");
  ASSERT_NE(ok, nullptr);
  h->Press(ok->transform()->position());
  // No Step between Press and Release: both fall into the single frame stepped next, unlike the
  // taps used elsewhere in this test.
  h->Release();
  h->Step();
  EXPECT_EQ(PlayerPrefs::GetInt("adsItem1"), 1);
  EXPECT_EQ(Store()->StoreStatus, 3);
  // Thirty idle frames show that the press on the sheet is not picked up late and does not close
  // the message.
  h->Step(30);
  EXPECT_TRUE(Shown("ThanksMessage")) << "the thanks waits for a press of its own";
  EXPECT_EQ(Store()->StoreStatus, 3);
  // A press and release in one frame on the thanks closes it as a tap does.
  engine::GameObject* close = engine::GameObject::Find("ThanksClose");
  ASSERT_NE(close, nullptr);
  h->Press(close->transform()->position());
  h->Release();
  h->Step();
  EXPECT_FALSE(Shown("ThanksMessage"));
  EXPECT_EQ(Store()->StoreStatus, 0);
}

// The purchase sheet is the game's card, worded in the player's language, also when the device
// speaks another one.
TEST_F(StoreMainTest, ThePurchaseSheetSpeaksThePlayersLanguage) {
  struct Case {
    const char* device;
    int chosen;  // the language picked in the title's menu (-1: the device's)
    const char* heading;
    const char* title;
    const char* ok;
    const char* cancel;
  } cases[] = {
      {"en", -1, "Confirm your donation", "A cup of tea", "Donate", "Cancel"},
      {"ja", -1, "寄付の確認", "お茶一杯ぶんの寄付", "寄付する", "キャンセル"},
      {"en", 5, "Confirmer ton don", "Une tasse de thé", "Faire un don", "Annuler"},
  };
  // Uses LaunchToTitle and not OpenStore, because the language has to be changed between reaching
  // the title and loading the store. In the third case the device says "en" but language 5 is
  // chosen, so French wording proves that the choice wins.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.chosen));
    LaunchToTitle(c.device);
    if (c.chosen >= 0) StartUp::PV->GetComponent<PublicValeSc>()->AppLanguage = c.chosen;
    engine::SceneManager::LoadScene("Store");
    h->Step(2);
    Tap("BuyItem1");
    h->Step();
    EXPECT_EQ(Label("IapDialog/Panel/IapHeading"), c.heading);
    EXPECT_EQ(Label("IapDialog/Panel/IapTitle"), c.title);
    EXPECT_EQ(Label("IapOK/Text"), c.ok);
    EXPECT_EQ(Label("IapCancel/Text"), c.cancel);
    Tap("IapCancel");
    h->Step();
  }
}

TEST_F(StoreMainTest, ACancelledPurchaseChangesNothing) {
  OpenStore();
  Tap("BuyItem1");
  h->Step();
  Tap("IapCancel");
  h->Step(2);
  EXPECT_FALSE(Shown("IapDialog"));
  // HasKey is stricter than reading the count: a missing key and a stored 0 would both read as 0,
  // and a cancelled purchase must not write the key at all.
  EXPECT_FALSE(PlayerPrefs::HasKey("adsItem1"));
  EXPECT_EQ(Store()->StoreStatus, 0);
  EXPECT_TRUE(cloud->updates.empty());
}

TEST_F(StoreMainTest, TheLegalNoticeIsOfferedInJapaneseOnlyAndRestoringNever) {
  const std::pair<const char*, bool> cases[] = {{"ja", true},       {"en", false}, {"zh-Hant", false},
                                                {"zh-Hans", false}, {"ko", false}, {"fr", false}};
  // OpenStore launches anew with the given device language, so a row tests a fresh start and not a
  // language switch in a running game.
  for (auto& [language, legal] : cases) {
    SCOPED_TRACE(language);
    OpenStore(language);
    EXPECT_EQ(Shown("TokuSho_BTN"), legal);
    EXPECT_FALSE(Shown("Restore_BTN"));
    EXPECT_TRUE(Shown("Policy_BTN"));
    EXPECT_TRUE(Shown("BuyItem3"));
  }
}

TEST_F(StoreMainTest, ThePolicyPanelClosesOnlyOnItsButtonTheLegalNoticeOnAnyPress) {
  OpenStore("ja");
  Tap("Policy_BTN");
  EXPECT_EQ(Store()->StoreStatus, 1);
  EXPECT_TRUE(Shown("PolicyPanel"));
  for (auto& b : Store()->ItemsBtn) EXPECT_FALSE(b->interactable);
  // Neither press hits PolicyClose, one landing beside the card and one on it, so the status must
  // still be 1 afterwards.
  TapAt({0, 700, 0});  // the backdrop
  TapAt({0, 0, 0});    // the card
  EXPECT_EQ(Store()->StoreStatus, 1);
  EXPECT_TRUE(Shown("PolicyPanel"));
  Tap("PolicyClose");
  EXPECT_EQ(Store()->StoreStatus, 0);
  EXPECT_FALSE(Shown("PolicyPanel"));
  for (auto& b : Store()->ItemsBtn) EXPECT_TRUE(b->interactable);

  Tap("TokuSho_BTN");
  EXPECT_EQ(Store()->StoreStatus, 2);
  EXPECT_TRUE(Shown("TokuShoPanel"));
  // A press away from the controls, like the one the policy panel ignored, is enough to close this
  // panel.
  TapAt({300, 700, 0});
  EXPECT_EQ(Store()->StoreStatus, 0);
  EXPECT_FALSE(Shown("TokuShoPanel"));

  Tap("End_BTN");
  h->Step();
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "TitleScene");
}

// A case opens something, completes a purchase of item 1 behind it and then closes it. Counting,
// saving and sending must not wait for the screen; only the thanks does.
TEST_F(StoreMainTest, APurchaseCompletedWhileTheScreenIsBusyIsCountedAndThankedAfterwards) {
  struct Case {
    const char* name;
    std::function<void(StoreFixture&)> enter;
    int state;
    std::function<void(StoreFixture&)> leave;
  };
  const Case cases[] = {
      {"policy panel", [](StoreFixture& f) { f.Tap("Policy_BTN"); }, 1, [](StoreFixture& f) { f.Tap("PolicyClose"); }},
      {"legal notice", [](StoreFixture& f) { f.Tap("TokuSho_BTN"); }, 2,
       [](StoreFixture& f) {
         f.TapAt({0, 700, 0});
       }},
      {"thank-you message", [](StoreFixture& f) { f.Store()->PurchaseItem3_OK(); }, 3,
       [](StoreFixture& f) {
         f.TapAt({0, 700, 0});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Japanese, because TokuSho_BTN is not offered in the other languages.
    OpenStore("ja");
    c.enter(*this);
    ASSERT_EQ(Store()->StoreStatus, c.state);
    // The third case enters through a purchase of item 3, which may already have sent an update,
    // so the check compares with this size and not with a fixed number.
    size_t sentBefore = cloud->updates.size();
    // Calls the completion handler directly, since the item buttons cannot be tapped while the
    // screen is busy.
    Store()->PurchaseItem1_OK();
    EXPECT_EQ(PlayerPrefs::GetInt("adsItem1"), 1) << "counted at once";
    EXPECT_EQ(PlayerPrefs::GetInt("C_sv_00_rc"), 1);
    EXPECT_EQ(Label("ItemCount1"), "1");
    EXPECT_EQ(cloud->updates.size(), sentBefore + 1);
    EXPECT_EQ(cloud->updates.back(), (std::map<std::string, std::string>{{"adsItem1", "1"}, {"C_sv_00_rc", "1"}}));
    EXPECT_EQ(Store()->StoreStatus, c.state) << "the screen stays as it is";
    c.leave(*this);
    // In the third case the press closes the thanks for item 3, and status 3 here is the second
    // thanks, owed for item 1.
    EXPECT_EQ(Store()->StoreStatus, 3) << "the thanks follows once the screen is free";
    EXPECT_TRUE(Shown("ThanksMessage"));
    // The next case launches from the same data folder. Without clearing and saving, adsItem1
    // would start at 1 and the check for 1 would find 2.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
  }
}

}  // namespace
