#pragma once
// The back key: Escape on a desktop, the back button of a phone. A BackKey on a control (a
// panel's close button, a screen's back button) or on a panel's backdrop makes the key tap it,
// so that the key backs out of whatever is shown, one step at a time, through the same path a
// finger would take (the screens read their presses, not the key).
#include "engine/core/GameObject.h"

namespace engine {

/// Marks what the back key taps: the object at `tapAt` (local units from its centre) while it
/// is shown (and interactable, if it is a control). When several are shown, the one on the
/// canvas drawn on top wins, and on the same canvas the one shown last; one press of the key
/// makes one tap, seen by the game in the next frame.
class BackKey : public Component {
 public:
  /// Where to tap, in the object's local units (a backdrop's empty corner, say).
  Vector2 tapAt{0, 0};
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  /// What the back key would tap now (nullptr when nothing is shown).
  [[nodiscard]] static BackKey* Current();

 private:
  long long shownAt_ = 0;
};

}  // namespace engine
