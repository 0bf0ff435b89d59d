#pragma once
// A fresh run for each payment test: the framework, the payment layer, the catalogue and the
// publisher's start-up back to their start state; and a scripted payment plug-in that records
// every call the game makes into it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../framework/FrameworkTestSupport.h"
#include "engine/platform/mobile/MobileServices.h"
#include "scenes/Scenes.h"
#include "services/TarvoRec.h"
#include "services/VornaksAppRate.h"
#include "services/payment/VornakPaymentAndroidMgr.h"
#include "services/payment/VornakPaymentMgr.h"
#include "store/GameIAPManager.h"
#include "store/IAPProductstTable.h"

/// The payment layer, the catalogue and the start-up object back to their start state.
inline void ResetPublisherServices() {
  using namespace com::zorbel::vornaks;
  VornakPaymentMgr::PriceDict.clear();
  Game::Managers::IAPProductstTable::Reset();
  Game::Managers::GameIAPManager::Reset();
  VornaksAppRate::isPCEditor = false;
  TarvoRec::app_start_times = 0;
  engine::MobileServices::Reset();
}

/// The payment facade started with a catalogue of a consumable "p1" and a non-consumable "n1";
/// on Android, the Java payment manager it made.
inline com::zorbel::vornaks::VornakPaymentAndroidMgr* StartTwoProductCatalogue() {
  using namespace com::zorbel::vornaks;
  VornakPaymentMgr* facade = VornakPaymentMgr::Instance();
  facade->Init(nullptr);
  facade->AddProducts(GameStoreProduct("p1", E_GameStoreConsumable::Consumable));
  facade->AddProducts(GameStoreProduct("n1", E_GameStoreConsumable::NonConsumable));
  facade->SetEnvironment();
  return VornakPaymentAndroidMgr::Instance();
}

/// The payment plug-in as a test scripts it: every call is recorded; GetNetworkAndIMEI answers
/// `network`; answers to the game are sent by the test itself.
struct ScriptedPaymentPlugin {
  using Value = engine::java::Value;
  std::vector<std::pair<std::string, std::vector<Value>>> calls;
  bool network = true;
  std::unique_ptr<engine::java::ScopedPlugin> scope;

  void Install() {
    scope.reset();  // an earlier scope puts its plug-in back first
    using engine::java::Call;
    using engine::java::Result;
    auto p = std::make_shared<engine::java::Plugin>(
        com::zorbel::vornaks::VornakPaymentAndroidMgr::AndroidConfig::MGR_CLASS_NAME);
    auto bridge = engine::java::JavaObject::Make(p->className());
    p->Static("GetInstance", [bridge](const Call&) -> Result<Value> { return Value(bridge); });
    for (const char* m : {"InitPlugin", "SetEnvironment", "Login", "GetPriceTable", "ShowAlartDialog", "PurchaseItem",
                          "RestorePurchase", "SaveInventory", "EnablePaymentSandbox"})
      p->Instance(m, [this, m](const Call& c) -> Result<Value> {
        calls.emplace_back(m, c.args);
        return Value();
      });
    p->Instance("GetNetworkAndIMEI", [this](const Call& c) -> Result<Value> {
      calls.emplace_back("GetNetworkAndIMEI", c.args);
      return Value(network);
    });
    p->Instance("ReadTextFileFromAssets", [this](const Call& c) -> Result<Value> {
      calls.emplace_back("ReadTextFileFromAssets", c.args);
      return Value(std::string("{\"ALIPAY_APP_ID\":\"2021\"}"));
    });
    scope = std::make_unique<engine::java::ScopedPlugin>(p);
  }
  /// How often a method was called.
  [[nodiscard]] int Count(const std::string& method) const {
    int n = 0;
    for (auto& c : calls) n += c.first == method;
    return n;
  }
  /// The text arguments of the last call of a method.
  [[nodiscard]] std::vector<std::string> LastArgs(const std::string& method) const {
    std::vector<std::string> out;
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->first == method) {
        for (auto& v : it->second)
          out.push_back(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : v.TypeName());
        break;
      }
    return out;
  }
};

/// A framework test with the payment layer reset before and after.
class PaymentTest : public FrameworkTest {
 protected:
  void SetUp() override {
    scenes::RegisterAll();
    Start(engine::RuntimePlatform::Desktop);
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    ResetPublisherServices();
  }
  /// (Re)starts the run on a platform and data directory (empty: a fresh temporary one).
  void Start(engine::RuntimePlatform platform, const std::string& dataDir = "") {
    harness.reset();
    ResetPublisherServices();
    FrameworkTest::Start(platform, dataDir);
  }
  /// The plug-in answers the manager; the answer is delivered in the next frame.
  void Answer(const std::string& method, const std::string& payload) {
    engine::java::SendMessageToGame(com::zorbel::vornaks::VornakPaymentAndroidMgr::kObjectName, method, payload);
    h().Step();
  }
  /// Runs the frames of the half-second request delay and one more.
  void PassRequestDelay() { h().Step(32); }
};
