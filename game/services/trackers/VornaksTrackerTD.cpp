/*
 * Reports orders and advert results to the analytics SDK. A purchase takes two steps: the request
 * builds an order and caches it by orderId, and the success looks it up and reports it as paid.
 * StartSdk should come first, because it sets the userId sent with both. Failures and success-only
 * records are just logged.
 */
#include "services/trackers/VornaksTrackerTD.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "framework/VXCoreUtils.h"

using engine::AnalyticsOrder;
using engine::Application;
using engine::EventAnalyticsSdk;
using engine::RuntimePlatform;

namespace com::zorbel::vornaks {

void VornaksTrackerTD::StartSdk() {
  // Outside an Android device this returns early and mConfig stays null, so GetChannelID keeps
  // answering the default.
  if (Application::isEditor() || Application::platform() != RuntimePlatform::Android || m_bInitialized) return;
  m_bInitialized = true;
  mConfig = std::make_unique<QTDConfig>();
  mConfig->ReadConfig(VXCoreUtils::ReadTextFileFromAssets("TDConf.json"));
  EventAnalyticsSdk::Start(mConfig->Config.AnalyticsAppID, mConfig->Config.AnalyticsChannelID);
  // Runs after Start because it registers the account with the SDK; it also fills userId for later
  // orders.
  RecordUser();
  RecordServer(mConfig->Config.AnalyticsChannelID);
}

std::string VornaksTrackerTD::GetChannelID() {
  return mConfig ? mConfig->Config.AnalyticsChannelID : kDefaultChannelID;
}

void VornaksTrackerTD::RecordUser() {
  userId = "android" + VXCoreUtils::GetDeviceCRC();
  EventAnalyticsSdk::RegisterAccount(userId, "anonymous", "anonymous");
}

void VornaksTrackerTD::RecordServer(const std::string& /*serverName*/) {}

int64_t VornaksTrackerTD::Hundredths(float price) {
  // Rounding comes before the conversion to a whole number, so a product just below a whole cent
  // is not cut down. In the default rounding mode ties go to the even number: 0.125 gives 12.5 and
  // then 12, while 0.375 gives 37.5 and then 38.
  return WholeCents(std::nearbyint(static_cast<double>(price * 100.0f)));
}

void VornaksTrackerTD::OnRecordPurchaseRequest(const std::string& orderId, const std::string& productId, float price,
                                               const std::string& currencyType, const std::string& /*paymentMethod*/) {
  // Returning here also skips the cache, so a later success for this order finds nothing to
  // report.
  if (!ChargesRecordable(enableChargeRecord)) return;
  int64_t unitPrice = Hundredths(price);
  AnalyticsOrder order = AnalyticsOrder::Create(orderId, unitPrice, currencyType);
  // The quantity is 1, so the unit price is also the order's total.
  order.AddItem(productId, "iap", productId, unitPrice, 1);
  // A second request with the same orderId replaces the cached order.
  orderCache[orderId] = order;
  EventAnalyticsSdk::OrderPlaced(userId, order);
  engine::Log::Warning("TD::OnRecordPurchaseRequest()");
}

void VornaksTrackerTD::OnRecordPurchaseSuccess(const std::string& orderId, const std::string& /*productId*/,
                                               float /*price*/, const std::string& /*currencyType*/,
                                               const std::string& paymentMethod) {
  if (!ChargesRecordable(enableChargeRecord)) return;
  // The amount paid comes from the cached request, not from this call's arguments. An unknown
  // orderId sends nothing, though the line below is still logged.
  if (auto it = orderCache.find(orderId); it != orderCache.end())
    EventAnalyticsSdk::OrderPaid(userId, paymentMethod, it->second);
  engine::Log::Warning("TD::OnRecordPurchaseSuccsee()");
}

void VornaksTrackerTD::OnRecordPurchaseFail(const std::string& /*orderId*/, const std::string& /*productId*/) {
  if (!ChargesRecordable(enableChargeRecord)) return;
  engine::Log::Warning("TD::OnRecordPurchaseFail()");
}

void VornaksTrackerTD::OnRecordPurchaseSuccessOnly(const std::string& /*orderId*/, const std::string& /*productId*/,
                                                   float /*price*/, const std::string& /*currencyType*/,
                                                   const std::string& /*paymentMethod*/) {
  if (!ChargesRecordable(enableChargeRecord)) return;
  engine::Log::Warning("TD::OnRecordPurchaseSuccessOnly()");
}

// Failure is encoded in two ways. A failed VIDEO sends ad_video_show_fail with 1, while a failed
// INST sends ad_inst_show_success with 0, and BANNER follows the INST pattern.
void VornaksTrackerTD::OnRecordAdEvent(ADAnalyticsType adType, bool isSuccess) {
  std::string label, name;
  int value = 1;
  switch (adType) {
    case ADAnalyticsType::VIDEO:
      label = "video";
      name = isSuccess ? "ad_video_show_success" : "ad_video_show_fail";
      break;
    case ADAnalyticsType::INST:
      label = "inst";
      name = "ad_inst_show_success";
      value = isSuccess ? 1 : 0;
      break;
    case ADAnalyticsType::BANNER:
      label = "banner";
      name = "ad_banner_show_success";
      value = isSuccess ? 1 : 0;
      break;
    // An enum can hold a number outside its named values; such a kind sends no event.
    default: return;
  }
  EventAnalyticsSdk::TrackEvent("adevent", label, {{name, value}});
}

}  // namespace com::zorbel::vornaks
