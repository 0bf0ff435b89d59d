#pragma once
// The payment demonstration screen, a debug tool: one button per catalogue row buys it, and
// further buttons restore owned products, show an interstitial, share a screenshot, ask for a
// rating and show the privacy policy. On the desktop a switch routes purchases through the
// desktop fake store (its OK / Cancel dialog) instead of the facade's desktop path, which grants
// them at once. The last outcome is shown in a status line and logged with "[PaymentDemo]".
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

/// The payment demonstration screen.
class PaymentDemoSc : public engine::Component {
 public:
  /// Captions of the row buttons, in catalogue order (set by the scene).
  std::vector<engine::Ref<engine::Text>> ItemLabels;
  /// The status line (set by the scene).
  engine::Ref<engine::Text> StatusText;
  /// Caption of the fake-store switch (set by the scene; absent off the desktop).
  engine::Ref<engine::Text> FakeStoreLabel;
  /// Purchases go through the desktop fake store.
  bool useFakeStore = false;
  /// The last outcome shown.
  std::string status;

  /// Buys catalogue row `row`.
  void Buy(int row);
  /// Asks for owned products.
  void Restore();
  /// Shows an interstitial.
  void ShowInterstitial();
  /// Shares a screenshot.
  void Share();
  /// Switches the desktop fake store on or off.
  void ToggleFakeStore();
  /// Shows and logs an outcome.
  void SetStatus(const std::string& text);

  void Start() override;
  void Update() override;

 private:
  void RefreshLabels();
};
