#pragma once
// Building blocks of the in-game dialogs that stand in for the phone's system screens (review
// prompt, leaderboard): a canvas over the scene whose dimmed backdrop takes every press, a panel,
// labels and buttons. Sizes and positions are in canvas units (a world unit).
#include <functional>
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

/// Makes the widgets of a system dialog.
class ServiceDialog {
 public:
  /// A canvas drawn over the game at a sorting order, with a dimmed backdrop that takes presses.
  static GameObject* MakeOverlay(const std::string& name, int sortingOrder);
  /// A light panel centred at a position.
  static GameObject* MakePanel(Transform* parent, const std::string& name, Vector2 position, Vector2 size);
  /// A centred label (font null: the default font).
  static Text* MakeLabel(Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                         Vector2 size, float fontSize, const FontPtr& font);
  /// A button with a caption whose click runs onClick.
  static Button* MakeButton(Transform* parent, const std::string& name, const std::string& caption, Vector2 position,
                            Vector2 size, const FontPtr& font, std::function<void()> onClick);
};

}  // namespace engine
