// The desktop fake store and its dialog.
#include <gtest/gtest.h>

#include "PaymentTestSupport.h"
#include "engine/ui/Text.h"
#include "services/payment/FakeStoreDialog.h"
#include "services/payment/VornakPaymentPCStubMgr.h"

using namespace com::zorbel::vornaks;

namespace {

// Exercises the desktop store and its buy dialog by tapping the dialog's buttons and reading one
// shared list of answers. Stub() supplies the store with p1 and n1, Options() builds a request
// whose callbacks append a letter and the message to got, and Press() lays the dialog out and taps
// a button by name. The tests compare got as a whole list, so a missing, repeated or misrouted
// answer shows up equally. The callbacks capture the fixture and got keeps growing, so a test that
// makes several requests clears it in between.
class FakeStore : public PaymentTest {
 protected:
  VornakPaymentPCStubMgr* Stub() {
    VornakPaymentPCStubMgr* stub = VornakPaymentPCStubMgr::Instance();
    stub->AddProducts(GameStoreProduct("p1", E_GameStoreConsumable::Consumable));
    stub->AddProducts(GameStoreProduct("n1", E_GameStoreConsumable::NonConsumable));
    return stub;
  }
  // A slot that is left out stays an empty function, which lets a test offer only the callback of
  // the wrong kind. The fail callback is set in both cases, and its message "product not found"
  // lands in got as "fproduct not found".
  GameStorePurchaserOptions Options(const std::string& product, bool consumableSlot, bool nonconsumableSlot) {
    GameStorePurchaserOptions o;
    o.product = product;
    if (consumableSlot)
      o.consumableDelegate = [this](const IPaymentCallbackMsg& m) { got.push_back("c" + m.GetMsg()); };
    if (nonconsumableSlot)
      o.nonconsumableDelegate = [this](const IPaymentCallbackMsg& m) { got.push_back("n" + m.GetMsg()); };
    o.failDelegate = [this](const IPaymentCallbackMsg& m) { got.push_back("f" + m.GetMsg()); };
    return o;
  }
  FakeStoreDialog* Dialog() { return engine::FindObjectOfType<FakeStoreDialog>(); }
  // A failed ASSERT here leaves this helper but not the calling test, which then goes on to its
  // own comparison of got.
  void Press(const char* button) {
    h().Step();  // lays the dialog out
    FakeStoreDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    engine::Transform* b = dialog->transform()->Find(std::string("DialogPanel/") + button);
    ASSERT_NE(b, nullptr);
    h().Tap(b->position());
    h().Step();
  }
  std::vector<std::string> got;
};

TEST_F(FakeStore, TheDialogAsksAndAnswersOnce) {
  struct Case {
    const char* product;
    const char* button;
    const char* expected;
  };
  const Case cases[] = {
      {"p1", "ButtonOK", "c"},
      {"p1", "ButtonCancel", "f"},
      {"n1", "ButtonOK", "n"},
  };
  for (const auto& c : cases) {
    Start(engine::RuntimePlatform::Desktop);
    got.clear();
    VornakPaymentPCStubMgr* stub = Stub();
    stub->BuyConsumable(Options(c.product, true, true));
    FakeStoreDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << c.product;
    EXPECT_EQ(dialog->transform()->parent(), stub->transform()) << "the dialog is a child of the store";
    ASSERT_TRUE(dialog->mDialogMessage && dialog->mDialogTitle && dialog->mButtonOK && dialog->mButtonCancel);
    EXPECT_EQ(dialog->mDialogMessage->text, std::string("Buy ") + c.product + " ?");
    EXPECT_FALSE(stub->consumableDelegate || stub->nonconsumableDelegate || stub->failDelegate)
        << "the dialog keeps its own copies";
    EXPECT_TRUE(got.empty());
    Press(c.button);
    // A bare letter also fixes the message: "c" + GetMsg() equals "c" only when the dialog answers
    // with an empty message.
    EXPECT_EQ(got, std::vector<std::string>{c.expected}) << c.product << " " << c.button;
    h().Step();
    EXPECT_EQ(Dialog(), nullptr) << "the dialog closed";
  }
}

TEST_F(FakeStore, ProductsWithoutDialog) {
  VornakPaymentPCStubMgr* stub = Stub();
  stub->BuyConsumable(Options("zz", true, true));
  EXPECT_EQ(got, std::vector<std::string>{"fproduct not found"});
  EXPECT_TRUE(h().HasLog("错误:暂时无法购买指定的商品"));
  got.clear();
  // Unlike the unknown product above, this request ends without an answer: the missing callback is
  // not reported through the fail callback, so got stays empty.
  stub->BuyConsumable(Options("p1", false, true));  // no success callback of the product's kind
  EXPECT_TRUE(h().HasLog("product found :p1"));
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(stub->failDelegate) << "the request is forgotten in every case";
}

TEST_F(FakeStore, TheOtherOperationsAnswerAtOnce) {
  VornakPaymentPCStubMgr* stub = Stub();
  int inits = 0;
  stub->Init([&] { ++inits; });
  stub->Init([&] { ++inits; });
  EXPECT_EQ(inits, 1);
  EXPECT_TRUE(VornakPaymentPCStubMgr::Initialized());
  EXPECT_TRUE(h().HasLog("VornakPaymentPCStubMgr::Init()"));
  std::vector<std::string> prices;
  stub->GetPriceTable([&](const std::string& raw) { prices.push_back(raw); });
  EXPECT_EQ(prices, std::vector<std::string>{"{}"});
  std::vector<std::vector<std::string>> restores;
  stub->RestorePurchases([&](const std::vector<std::string>& ids) { restores.push_back(ids); });
  // The outer size tells "answered with no products" apart from "not answered".
  ASSERT_EQ(restores.size(), 1u);
  EXPECT_TRUE(restores[0].empty());
  EXPECT_TRUE(h().HasLog("RestorePurchasesore "));
  stub->EnablePaymentSandbox(false);
  EXPECT_TRUE(h().HasLog("Sandbox enabled :False"));
  EXPECT_EQ(h().CountLog("[VornakPaymentPCStubMgr]add product p1"), 1);
  // Messages from the plug-in are addressed to this object name, so the stray answer below reaches
  // this class.
  EXPECT_EQ(stub->gameObject()->name, "VornakPaymentAndroidMgr");
  // No plug-in answers the desktop: a stray answer is reported and changes nothing.
  Answer("OnProcessPurchaseCallback", "p1,9000,x");
  EXPECT_TRUE(h().HasLog("[VornakPaymentPCStubMgr] OnProcessPurchaseCallback is not implemented"));
}

}  // namespace
