#pragma once
// The tracker of the first analytics SDK: the install and the account at start, shown adverts
// as "adevent" events, purchases as orders.
#include <map>
#include <memory>
#include <string>

#include "engine/platform/mobile/AnalyticsSdk.h"
#include "services/trackers/QTDConfig.h"
#include "services/trackers/VornaksTrackerTemplate.h"

namespace com::zorbel::vornaks {

/// The first analytics SDK's tracker; the SDK runs only on an Android device.
class VornaksTrackerTD : public VornaksTrackerTemplate {
 public:
  /// The SDK was started.
  bool m_bInitialized = false;
  /// Purchases are reported.
  bool enableChargeRecord = true;
  /// Identifiers from "TDConf.json" (none until the SDK starts).
  std::unique_ptr<QTDConfig> mConfig;
  /// The analytics account identifier.
  std::string userId = "0";
  /// Orders placed in this run, by order identifier.
  std::map<std::string, engine::AnalyticsOrder> orderCache;

  void Awake() override { StartSdk(); }
  void Init() override { StartSdk(); }
  std::string GetChannelID() override;
  void SetChargeRecordEnabled(bool value) override { enableChargeRecord = value; }
  void RecordUser() override;
  void RecordServer(const std::string& serverName) override;
  void OnRecordPurchaseRequest(const std::string& orderId, const std::string& productId, float price,
                               const std::string& currencyType, const std::string& paymentMethod) override;
  void OnRecordPurchaseSuccess(const std::string& orderId, const std::string& productId, float price,
                               const std::string& currencyType, const std::string& paymentMethod) override;
  void OnRecordPurchaseFail(const std::string& orderId, const std::string& productId) override;
  void OnRecordPurchaseSuccessOnly(const std::string& orderId, const std::string& productId, float price,
                                   const std::string& currencyType, const std::string& paymentMethod) override;
  void OnRecordAdEvent(ADAnalyticsType adType, bool isSuccess) override;

  /// A price in the main unit as hundredths, rounded to the nearest (halves to even).
  [[nodiscard]] static int64_t Hundredths(float price);

 private:
  void StartSdk();
};

}  // namespace com::zorbel::vornaks
