#pragma once
// Controls the pointer can press: the base, buttons and toggles.
//
// The EventSystem calls OnPointerDown when a press lands on the control (after selecting it),
// OnPointerUp when that press ends, and OnPointerClick when it ends over the same control.
// A control that is not interactable (or sits under a CanvasGroup that is not) is never
// selected or clicked, but still blocks what lies behind it.
#include "engine/ui/Graphic.h"
#include "engine/ui/Signal.h"

namespace engine {

/// Tints of the colour transition, multiplied into the target graphic.
struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

/// Base of the controls.
class Selectable : public Component {
 public:
  enum class Transition { None, ColorTint };
  /// Whether the control reacts to the pointer.
  bool interactable = true;
  /// The graphic the transition tints (defaults to the Graphic on the same object).
  Ref<Graphic> targetGraphic;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;

  /// interactable, and allowed by every CanvasGroup above.
  [[nodiscard]] bool IsInteractable() const;
  /// Makes this the event system's selected object.
  void Select();
  /// Whether a press that started on this control is still held.
  [[nodiscard]] bool isPointerDown() const { return pointerDown_; }

  virtual void OnPointerDown() { pointerDown_ = true; }
  virtual void OnPointerUp() { pointerDown_ = false; }
  virtual void OnPointerClick() {}
  virtual void OnSelect() {}
  virtual void OnDeselect() {}

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool pointerDown_ = false;
};

/// A push button: onClick runs when a press is released over it.
class Button : public Selectable {
 public:
  /// Click handlers, in connection order.
  Signal<> onClick;
  void OnPointerClick() override;
};

/// A two-state control: a click flips isOn, shows `graphic` while on and raises onValueChanged.
class Toggle : public Selectable {
 public:
  /// Shown while on (the check mark).
  Ref<Graphic> graphic;
  /// Raised with the new state whenever it changes through isOn(bool) or a click.
  Signal<bool> onValueChanged;

  /// The state.
  [[nodiscard]] bool isOn() const { return isOn_; }
  /// Sets the state; raises onValueChanged when it changes.
  void isOn(bool on);
  /// Sets the state without raising onValueChanged.
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick() override;
  void Awake() override;

 private:
  void ShowState();
  bool isOn_ = true;
};

}  // namespace engine
