/*
 * Starts the charge analytics SDK on an Android device and sends it the user, the server and the
 * purchases. Awake and Init both lead to StartSdk, where m_bInitialized keeps a second call from
 * starting the SDK again. The purchase methods pass through ChargesRecordable first and send the
 * price as whole hundredths.
 */
#include "services/trackers/VornaksTrackerTapDB.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/mobile/AnalyticsSdk.h"
#include "framework/VXCoreUtils.h"

using engine::Application;
using engine::ChargeAnalyticsSdk;
using engine::RuntimePlatform;

namespace com::zorbel::vornaks {
namespace {
bool OnDevice() { return !Application::isEditor() && Application::platform() == RuntimePlatform::Android; }
}  // namespace

void VornaksTrackerTapDB::StartSdk() {
  if (!OnDevice() || m_bInitialized) return;
  m_bInitialized = true;
  mConfig = std::make_unique<QTapdbConfig>();
  mConfig->ReadConfig(VXCoreUtils::ReadTextFileFromAssets("TapdbConf.json"));
  // The identifiers passed here come from the configuration, so it has to be read before this
  // call; the user and server reports follow once the SDK has been started.
  ChargeAnalyticsSdk::Start(mConfig->Config.TapDB_Tracker_AppID, mConfig->Config.TapDB_Tracker_ChannelID,
                            VXCoreUtils::GetAppVersion(), true);
  RecordUser();
  RecordServer(mConfig->Config.TapDB_Tracker_ChannelID);
}

void VornaksTrackerTapDB::OnDestroy() {
  if (OnDevice()) ChargeAnalyticsSdk::Stop();
}

std::string VornaksTrackerTapDB::GetChannelID() {
  // mConfig is null until StartSdk has run on a device, so in the editor the answer is the default
  // channel.
  return mConfig ? mConfig->Config.TapDB_Tracker_ChannelID : kDefaultChannelID;
}

void VornaksTrackerTapDB::RecordUser() {
  // The account is derived from the device, not from a login, and the same text fills the first
  // and the last argument.
  std::string id = "android" + VXCoreUtils::GetDeviceCRC();
  ChargeAnalyticsSdk::SetUser(id, "registered", 0, 0, id);
}

void VornaksTrackerTapDB::RecordServer(const std::string& id) { ChargeAnalyticsSdk::SetServer(id); }

int64_t VornaksTrackerTapDB::Hundredths(float price) {
  // The fraction is cut off, not rounded: 1.999 gives about 199.9 and is sent as 199. WholeCents
  // turns a price that is not a number into 0.
  return WholeCents(std::trunc(static_cast<double>(price * 100.0f)));
}

void VornaksTrackerTapDB::OnRecordPurchaseRequest(const std::string& orderId, const std::string& productId, float price,
                                                  const std::string& currencyType, const std::string& paymentMethod) {
  if (!ChargesRecordable(enableChargeRecord)) return;
  engine::Log::Warning("Tapdb::OnRecordPurchaseRequest()");
  ChargeAnalyticsSdk::ChargeRequest(orderId, productId, Hundredths(price), currencyType, 1, paymentMethod);
}

void VornaksTrackerTapDB::OnRecordPurchaseSuccessOnly(const std::string& orderId, const std::string& productId,
                                                      float price, const std::string& currencyType,
                                                      const std::string& paymentMethod) {
  if (!ChargesRecordable(enableChargeRecord)) return;
  engine::Log::Warning("Tapdb::OnRecordPurchaseSuccessOnly()");
  ChargeAnalyticsSdk::ChargeSuccess(orderId, productId, Hundredths(price), currencyType, 1, paymentMethod);
}

void VornaksTrackerTapDB::OnRecordPurchaseFail(const std::string& orderId, const std::string& /*productId*/) {
  if (!ChargesRecordable(enableChargeRecord)) return;
  engine::Log::Warning("Tapdb::OnRecordPurchaseFail()");
  ChargeAnalyticsSdk::ChargeFail(orderId, "Fail");
}

}  // namespace com::zorbel::vornaks
