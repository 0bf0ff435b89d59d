#pragma once
// The base of an analytics tracker plug-in: installs, accounts, purchases and shown adverts.
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "services/trackers/ADAnalyticsType.h"

namespace com::zorbel::vornaks {

/// A tracker plug-in; every report does nothing here. Prices are in the currency's main unit.
class VornaksTrackerTemplate : public engine::Component {
 public:
  /// The channel when no configuration says otherwise.
  static inline const std::string kDefaultChannelID = "tarvo8";

  /// Starts the tracker's SDK where it runs.
  virtual void Init() {}
  /// The analytics channel identifier.
  [[nodiscard]] virtual std::string GetChannelID() { return kDefaultChannelID; }
  /// Switches purchase reports on or off.
  virtual void SetChargeRecordEnabled(bool /*value*/) {}
  /// Reports the player's account.
  virtual void RecordUser() {}
  /// Reports the server (channel) the player is on.
  virtual void RecordServer(const std::string& /*serverName*/) {}
  /// A purchase was requested.
  virtual void OnRecordPurchaseRequest(const std::string& /*orderId*/, const std::string& /*productId*/,
                                       float /*price*/, const std::string& /*currencyType*/,
                                       const std::string& /*paymentMethod*/) {}
  /// A requested purchase was paid.
  virtual void OnRecordPurchaseSuccess(const std::string& /*orderId*/, const std::string& /*productId*/,
                                       float /*price*/, const std::string& /*currencyType*/,
                                       const std::string& /*paymentMethod*/) {}
  /// A purchase failed.
  virtual void OnRecordPurchaseFail(const std::string& /*orderId*/, const std::string& /*productId*/) {}
  /// A purchase was paid without a request having been reported.
  virtual void OnRecordPurchaseSuccessOnly(const std::string& /*orderId*/, const std::string& /*productId*/,
                                           float /*price*/, const std::string& /*currencyType*/,
                                           const std::string& /*paymentMethod*/) {}
  /// An advert was shown (or failed to show).
  virtual void OnRecordAdEvent(ADAnalyticsType /*adType*/, bool /*isSuccess*/) {}

 protected:
  /// Whether purchase reports go out: recording on, outside the editor, on Android or iOS.
  [[nodiscard]] static bool ChargesRecordable(bool enabled) {
    engine::RuntimePlatform p = engine::Application::platform();
    return enabled && !engine::Application::isEditor() &&
           (p == engine::RuntimePlatform::Android || p == engine::RuntimePlatform::IPhone);
  }
  /// Whole hundredths as an integer; 0 for a value that is not a number or beyond any price.
  [[nodiscard]] static int64_t WholeCents(double cents) {
    constexpr double kLimit = 9.0e15;
    return cents > -kLimit && cents < kLimit ? static_cast<int64_t>(cents) : 0;
  }
};

}  // namespace com::zorbel::vornaks
