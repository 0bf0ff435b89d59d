#pragma once
// The title screen. For now only the flags the story driver raises for the next title visit.

/// The title screen's component.
class TitleSc {
 public:
  /// Set when the player gives up at or beyond the remote review stage: forces a review request.
  static inline bool reviewFlag = false;
  /// Set when the player gives up: asks for an interstitial advert at the next title visit.
  static inline bool interstitialFlag = false;
};
