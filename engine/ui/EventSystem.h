#pragma once
// The UI event system: which control the pointer pressed, and clicks.
//
// It runs in the Input phase of the frame, after input is latched and before any Update. It
// first applies the layout of every RectTransform (so that elements are where their fields
// say), then:
//  - on a press, the UI elements under the pointer are hit-tested from the topmost down
//    (later canvases over earlier ones, later siblings over earlier ones). An element is hit
//    when it is an active raycastTarget Graphic containing the point, accepted by every
//    ICanvasRaycastFilter on it and its ancestors (a control that refuses hits lets the press
//    through to what lies behind) and not under a CanvasGroup that blocks no raycasts. The
//    topmost hit decides: the Selectable on it or its nearest ancestor becomes the selected
//    object when it is interactable; otherwise (nothing hit, a plain image, a disabled
//    control) the selection is cleared;
//  - on the release, the control pressed gets OnPointerUp, and OnPointerClick (a button's
//    onClick) when the pointer is still over it.
// The selection stays after the release until the next press changes it.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// One element under the pointer.
struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
};

/// Tracks the selected object and delivers presses and clicks to the controls.
class EventSystem : public Component {
 public:
  /// The event system in use (the most recently enabled one), or null.
  [[nodiscard]] static EventSystem* current();
  /// Makes sure an event system exists (creating a kept object "EventSystem" if not).
  static EventSystem* Ensure();
  /// The selected object, or null.
  [[nodiscard]] GameObject* currentSelectedGameObject() const { return selected_.get(); }
  /// Selects an object (null clears); the old one gets OnDeselect and the new one OnSelect.
  void SetSelectedGameObject(GameObject* object);
  /// The control a held press started on, or null.
  [[nodiscard]] Selectable* pressedSelectable() const { return pressed_.get(); }
  /// Whether the pointer is over any hit UI element.
  [[nodiscard]] bool IsPointerOverGameObject() const;
  /// Every element under a screen point, topmost first.
  [[nodiscard]] std::vector<RaycastResult> RaycastAll(Vector2 screenPoint) const;
  /// Handles this frame's press and release (the Input-phase hook calls it).
  void Process();

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<GameObject> selected_;
  Ref<Selectable> pressed_;
};

}  // namespace engine
