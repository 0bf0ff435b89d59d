#pragma once
// The calls the payment bridge, the service start-up and the payment demonstration make into the
// advert manager, the analytics trackers and the cross-promotion page.
#include <string>

namespace com::zorbel::vornaks::links {

/// Reports a purchase request to the tracker plug-in.
void RecordPurchaseRequest(const std::string& orderId, const std::string& productId, float price,
                           const std::string& currencyType, const std::string& paymentMethod);
/// Reports a paid purchase to the tracker plug-in.
void RecordPurchaseSuccess(const std::string& orderId, const std::string& productId, float price,
                           const std::string& currencyType, const std::string& paymentMethod);
/// Starts the advert manager.
void InitAdvertManager();
/// Shows an interstitial through the advert manager.
void ShowInterstitial();
/// Opens the cross-promotion page for this game, channel and platform.
void ShowCrossPromotion();
/// The store page of the game.
[[nodiscard]] std::string GameInfoUrl();

}  // namespace com::zorbel::vornaks::links
