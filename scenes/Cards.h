#pragma once
// The cards of the screens around the game (store panels, the loading offer, the recommended
// games, the dialogs): drawn cards from assets/ui, labels that wrap to their box, a round close
// button and a turning wait indicator.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace scenes {

/// A card drawn at its own size: an image of assets/ui/<art>.svg centred at a position.
engine::Image* MakeCard(engine::Transform* parent, const std::string& name, engine::Vector2 position,
                        engine::Vector2 size, const std::string& art);

/// The round close button of a card (a rose disc with a white cross).
engine::Button* MakeCloseButton(engine::Transform* parent, const std::string& name, const std::string& tag,
                                engine::Vector2 position, float size = 110);

/// Breaks its label's lines at spaces (and between CJK characters) so that each fits the
/// label's box, a too wide text first at its full-width spaces (between two CJK sentences);
/// texts set later by the language are wrapped as they come.
class WrapToWidth : public engine::Component {
 public:
  /// Width to fit, in units (0: the label's box width).
  float width = 0;
  void Start() override;
  void LateUpdate() override;

 private:
  void Wrap();
  engine::Ref<engine::Text> label_;
  std::string wrapped_;
};

/// Keeps its label's box just below the text of another label (a tip under a line whose number
/// of lines depends on the language); both are top-aligned.
class FollowBelow : public engine::Component {
 public:
  engine::Ref<engine::Text> above;
  /// Space between the two texts, in units.
  float gap = 10;
  void LateUpdate() override;
};

/// Turns its object steadily (a wait indicator); hides it once `hideWhenFilled` has an active
/// child.
class Spin : public engine::Component {
 public:
  /// Degrees per second (negative: clockwise).
  float speed = -270;
  engine::Ref<engine::Transform> hideWhenFilled;
  void Update() override;
};

}  // namespace scenes
