#pragma once
// The store screen: three donation items bought through the engine's in-app purchase package,
// the owned counts, the thank-you message, the privacy-policy and legal-notice panels, the way
// back to the title, and the heroine, who is happy after each purchase.
//
// A completed purchase is always counted, stored, saved and sent to the cloud, whatever the
// screen shows at that moment (the package has taken the payment by then); only the thank-you
// message, and so the heroine's happy animation, waits until the screen is back to browsing.
// The message closes on a press made while it is shown, so every purchase shows its thanks.
#include <algorithm>
#include <string>
#include <vector>

#include "core/PublicValeSc.h"
#include "core/SaveData.h"
#include "engine/anim/Animation.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "store/PlayFabAPIs.h"

/// The store screen's component.
class StoreMain : public engine::Component {
 public:
  /// The heroine's animation state.
  enum class HelkaStatus : int { WAIT = 0, GOODFIRST = 1, GOOD = 2 };

  /// The owned count written by the last purchase.
  int AdsFalse = 0;
  /// 0 browsing, 1 policy panel shown, 2 legal notice shown, 3 thank-you message shown.
  int StoreStatus = 0;
  engine::Ref<engine::EventSystem> ev;
  /// The UI object selected at the last press.
  engine::Ref<engine::GameObject> Go;
  /// The privacy-policy panel (set in the scene).
  engine::Ref<engine::GameObject> PolicyObject;
  /// The legal-notice panel (set in the scene).
  engine::Ref<engine::GameObject> TokuShoObject;
  engine::Ref<PublicValeSc> Pvc;
  /// The cloud request component of the cloud data manager.
  engine::Ref<PlayFabAPIs> playfab;
  /// The store's buttons (set in the scene, at least seven): 0 to 2 the items, 3 the policy,
  /// 4 the legal notice (Japanese only), 5 the way back, 6 restoring purchases (never shown).
  std::vector<engine::Ref<engine::Button>> ItemsBtn;
  /// The thank-you message (set in the scene).
  engine::Ref<engine::GameObject> ThanksMessage;
  /// Owned counts of items 1 to 3 (set in the scene).
  std::vector<engine::Ref<engine::Text>> ItemCount;
  /// The heroine's animation, states "Wait" and "Good" (set in the scene).
  engine::Ref<engine::Animator> HelkaAnime;
  HelkaStatus Rstatus = HelkaStatus::WAIT;
  /// A completed purchase whose thank-you message waits for the screen to return to browsing.
  bool ThanksPending = false;
  /// The frame in which the thank-you message was shown: that frame's press was made before the
  /// message appeared (on the purchase sheet whose click completed the purchase), so it does
  /// not close it.
  long long ThanksShownFrame = -1;

  void Start() override;
  void Update() override;
  /// Item 1, 2 or 3 has been bought (the purchase package calls these).
  void PurchaseItem1_OK() { Purchased(1); }
  void PurchaseItem2_OK() { Purchased(2); }
  void PurchaseItem3_OK() { Purchased(3); }
  /// Shows the thank-you message and disables the buttons.
  void ThansMessagePut();

  /// The stored key of item n (1 to 3).
  [[nodiscard]] static const char* ItemKey(int n) {
    static constexpr const char* kKeys[] = {SaveData::AdsItem1, SaveData::AdsItem2, SaveData::AdsItem3};
    return kKeys[std::clamp(n, 1, 3) - 1];
  }

 private:
  void Purchased(int n);
  void SetButtonsInteractable(bool on);
  void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
  void PlayHelka(const std::string& state);
};
