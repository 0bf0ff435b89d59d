// The payment plug-in's answers as they reach the Java payment manager: the first input byte
// picks the answer (purchase outcome, failure, purchase request, restore, prices, channel
// settings), the rest is its text. One Android run with a catalogue of a consumable "p1" and a
// non-consumable "n1" serves every input.
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "engine/testing/Harness.h"
#include "services/payment/VornakPaymentAndroidMgr.h"
#include "services/payment/VornakPaymentMgr.h"

namespace {

using namespace com::zorbel::vornaks;

// Kept to the end of the process: the engine's object table is gone before static destructors.
engine::testing::Harness* harness = nullptr;
VornakPaymentAndroidMgr* mgr = nullptr;
int outcomes = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::testing::Harness::Options o;
  o.platform = engine::RuntimePlatform::Android;
  harness = new engine::testing::Harness(o);
  fuzz::QuietLog();
  VornakPaymentMgr* facade = VornakPaymentMgr::Instance();
  facade->Init(nullptr);
  facade->AddProducts(GameStoreProduct("p1", E_GameStoreConsumable::Consumable));
  facade->AddProducts(GameStoreProduct("n1", E_GameStoreConsumable::NonConsumable));
  facade->SetEnvironment();
  mgr = VornakPaymentAndroidMgr::Instance();
  if (!mgr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string answer = fuzz::Text(data + 1, size - 1);
  outcomes = 0;
  auto count = [](const IPaymentCallbackMsg& m) { outcomes += 1 + static_cast<int>(m.GetMsg().size() & 0); };
  switch (data[0] % 6) {
    case 0:
    case 1:
      // A purchase in flight, answered once: it ends in at most one of its callbacks.
      mgr->isPurchasing = true;
      mgr->consumableDelegate = count;
      mgr->nonconsumableDelegate = count;
      mgr->failDelegate = count;
      if (data[0] % 6 == 0)
        mgr->OnProcessPurchaseCallback(answer);
      else
        mgr->OnPurchaseFailedCallback(answer);
      if (outcomes > 1) std::abort();
      break;
    case 2: mgr->OnRequestPurchaseCallback(answer); break;
    case 3:
      mgr->restoreDelegate = [](const std::vector<std::string>& owned) { outcomes += owned.empty() ? 0 : 1; };
      mgr->OnRestoreCallback(answer);
      break;
    case 4:
      mgr->onPriceTableGet = [](const std::string&) { ++outcomes; };
      mgr->OnPriceGetCallback(answer);
      for (const auto& [id, price] : VornakPaymentMgr::PriceDict) (void)VornakPaymentMgr::GetLocalPrice(id);
      VornakPaymentMgr::PriceDict.clear();
      break;
    default:
      (void)GProductPrice::ParseJsonData(answer);
      (void)VornakPaymentAndroidMgr::AndroidConfig::Load(answer);
      break;
  }
  mgr->isPurchasing = false;
  mgr->consumableDelegate = nullptr;
  mgr->nonconsumableDelegate = nullptr;
  mgr->failDelegate = nullptr;
  harness->logs.clear();
  harness->trace.clear();
  return 0;
}
