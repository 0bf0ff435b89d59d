#pragma once
// The tracker of the second analytics SDK: user, server and charges. It runs only where a scene
// carries it; the tracker manager never selects it.
#include <memory>
#include <string>

#include "services/trackers/QTDConfig.h"
#include "services/trackers/VornaksTrackerTemplate.h"

namespace com::zorbel::vornaks {

/// The second analytics SDK's tracker; the SDK runs only on an Android device.
class VornaksTrackerTapDB : public VornaksTrackerTemplate {
 public:
  /// The SDK was started.
  bool m_bInitialized = false;
  /// Purchases are reported.
  bool enableChargeRecord = true;
  /// Identifiers from "TapdbConf.json" (none until the SDK starts).
  std::unique_ptr<QTapdbConfig> mConfig;

  void Awake() override { StartSdk(); }
  void OnDestroy() override;
  void Init() override { StartSdk(); }
  std::string GetChannelID() override;
  void SetChargeRecordEnabled(bool value) override { enableChargeRecord = value; }
  void RecordUser() override;
  void RecordServer(const std::string& id) override;
  void OnRecordPurchaseRequest(const std::string& orderId, const std::string& productId, float price,
                               const std::string& currencyType, const std::string& paymentMethod) override;
  void OnRecordPurchaseFail(const std::string& orderId, const std::string& productId) override;
  void OnRecordPurchaseSuccessOnly(const std::string& orderId, const std::string& productId, float price,
                                   const std::string& currencyType, const std::string& paymentMethod) override;

  /// A price in the main unit as hundredths, truncated toward zero.
  [[nodiscard]] static int64_t Hundredths(float price);

 private:
  void StartSdk();
};

}  // namespace com::zorbel::vornaks
