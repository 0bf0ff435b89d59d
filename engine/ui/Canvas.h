#pragma once
// Canvases: the roots UI elements draw on.
//
// A screen-space canvas covers the world view: its RectTransform is 1080 x 1920 units,
// centred on the origin, so a canvas unit is a world unit and an element's transform position
// is where it appears in the world (input scripts tap objects there). It is kept that way
// every frame. A world-space canvas is placed by its own RectTransform. Canvases draw after
// the world renderers, in sortingOrder (then creation order); a canvas inside another draws
// with its parent unless overrideSorting. A canvas makes sure an EventSystem exists.
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

/// How a canvas maps onto the screen.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

/// The root of a UI tree.
class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// Drawing order among canvases (higher draws later, on top).
  int sortingOrder = 0;
  /// A nested canvas with overrideSorting draws on its own at its sortingOrder.
  bool overrideSorting = false;

  /// Whether this canvas has no canvas above it.
  [[nodiscard]] bool isRootCanvas() const;
  /// The canvas this one draws with (itself unless nested without overrideSorting).
  [[nodiscard]] Canvas* drawingCanvas();
  /// Canvases that draw on their own, in drawing order.
  [[nodiscard]] static std::vector<Canvas*> SortedCanvases();
  /// Makes the canvas's rectangle cover the world view (screen-space canvases).
  void FitToScreen();

  void Awake() override;
};

/// Fades and blocks a UI subtree: alpha multiplies into every element below; with
/// interactable false its controls are not interactable; with blocksRaycasts false its
/// elements are never hit.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  /// Product of the alphas of the groups on an object and its ancestors.
  [[nodiscard]] static float AlphaAt(const GameObject* object);
  /// Whether every group on the object and its ancestors is interactable.
  [[nodiscard]] static bool InteractableAt(const GameObject* object);
  /// Whether every group on the object and its ancestors blocks raycasts.
  [[nodiscard]] static bool BlocksRaycastsAt(const GameObject* object);
};

}  // namespace engine
