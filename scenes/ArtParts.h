#pragma once
// Small pieces of the game's look that several scenes share: labels that shrink to fit their
// box in every language, and the rounded button faces.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace scenes {

/// Shrinks its label's font (never grows it past the size it was built with) so that the
/// longest line fits the label's box; texts set later by the language are fitted as they come.
class FitWidth : public engine::Component {
 public:
  /// Width to fit, in units (0: the label's box width).
  float width = 0;
  void Start() override;
  void LateUpdate() override;

 private:
  void Fit();
  engine::Ref<engine::Text> label_;
  std::string fitted_;
  float baseSize_ = 0;
  bool haveBase_ = false;
};

/// The colours of the rounded button faces (assets/art/button_<name>.svg).
enum class ButtonFace { Gold, Pink, Blue, Plum };

/// Gives a button (as MakeButton builds it) a rounded face of a colour and a caption colour
/// that reads on it; the caption also fits its box.
void StyleButton(engine::Button* button, ButtonFace face);

}  // namespace scenes
