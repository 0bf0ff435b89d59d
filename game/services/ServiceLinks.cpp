#include "services/ServiceLinks.h"

#include "engine/core/Log.h"

namespace com::zorbel::vornaks::links {

// Until the advert manager, the trackers and the cross-promotion page are in the build, these
// calls only say what they would have done.

void RecordPurchaseRequest(const std::string& orderId, const std::string& productId, float price,
                           const std::string& currencyType, const std::string& paymentMethod) {
  engine::Log::Info("[links] purchase request " + orderId + " " + productId + " " + std::to_string(price) + " " +
                    currencyType + " " + paymentMethod);
}

void RecordPurchaseSuccess(const std::string& orderId, const std::string& productId, float price,
                           const std::string& currencyType, const std::string& paymentMethod) {
  engine::Log::Info("[links] purchase success " + orderId + " " + productId + " " + std::to_string(price) + " " +
                    currencyType + " " + paymentMethod);
}

void InitAdvertManager() { engine::Log::Info("[links] advert manager start"); }

void ShowInterstitial() { engine::Log::Info("[links] interstitial"); }

void ShowCrossPromotion() { engine::Log::Info("[links] cross-promotion page"); }

std::string GameInfoUrl() { return "https://velmora.example/"; }

}  // namespace com::zorbel::vornaks::links
