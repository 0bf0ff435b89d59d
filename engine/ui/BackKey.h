#pragma once
// The back key: Escape on a desktop, the back button of a phone. A BackKey on a button (a
// panel's close button, a screen's back button) lets the back key click it, so that the key
// backs out of whatever is shown, one step at a time.
#include "engine/core/GameObject.h"

namespace engine {

class Button;

/// On a Button: the back key clicks it while it is shown and interactable. When several are
/// shown, the one on the canvas drawn on top wins, and on the same canvas the one shown last;
/// one press of the key clicks one button.
class BackKey : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  /// The button the back key would click now (nullptr when none is shown).
  [[nodiscard]] static Button* Current();

 private:
  long long shownAt_ = 0;
};

}  // namespace engine
