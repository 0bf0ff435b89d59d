#pragma once
// Two-state buttons, and toggles set without notifying their listeners.
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

/// A button that switches between two looks: onGraphic while on, offGraphic while off (each the
/// button's target graphic in its state, its object active only then). A click flips the state
/// and raises onValueChanged with the new one; writing isOn does not raise it.
class ToggleButton : public engine::Component {
 public:
  /// Shown while on.
  engine::Ref<engine::Graphic> onGraphic;
  /// Shown while off (the button's target graphic when not set).
  engine::Ref<engine::Graphic> offGraphic;
  /// Raised with the new state after a click.
  engine::Signal<bool> onValueChanged;
  /// The button on the same object (found by the initialisation).
  engine::Ref<engine::Button> button;
  /// Whether the one-time initialisation ran.
  bool isInit = false;

  /// The state (initialises first if needed).
  [[nodiscard]] bool isOn();
  /// Sets the state and shows it, without raising onValueChanged.
  void isOn(bool on);

  void Awake() override {
    if (!isInit) Init();
  }

 private:
  void Init();
  void OnClick();
  void Show();
  bool _isOn = false;
};

/// Toggle helpers.
class ToggleExtensions {
 public:
  /// A value-changed event with no listeners.
  static inline engine::Signal<bool> emptyToggleEvent;
  /// Sets a toggle's state without notifying its listeners: its own event is swapped for the
  /// empty one while the state is set, then put back.
  static void SetOnWithoutEvent(engine::Toggle* toggle, bool isOn);
};
