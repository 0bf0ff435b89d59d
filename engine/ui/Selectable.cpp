/*
 * Gives controls their tint and their reaction to clicks. LateUpdate works the tint out afresh
 * from the current state, so code that changes interactable, colors or the selection need not
 * notify the control.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace engine {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(gameObject()); }

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

void Selectable::LateUpdate() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  if (transition != Transition::ColorTint) {
    g->transitionTint = Color::white();
    return;
  }
  EventSystem* es = EventSystem::current();
  bool selected = es && es->currentSelectedGameObject() == gameObject();
  // The first match wins: a disabled control looks disabled even while held, and a press hides the
  // selected tint.
  Color c = !IsInteractable() ? colors.disabledColor
            : pointerDown_    ? colors.pressedColor
            : selected        ? colors.selectedColor
                              : colors.normalColor;
  c = {c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier,
       std::min(c.a * colors.colorMultiplier, 1.0f)};
  g->transitionTint = c;
}

void Selectable::OnDisable() {
  // Forgets the press, so that the control does not come back still looking held.
  pointerDown_ = false;
  if (Graphic* g = targetGraphic.get()) g->transitionTint = Color::white();
}

void Button::OnPointerClick() {
  if (IsInteractable()) onClick.Invoke();
}

void Toggle::isOn(bool on) {
  if (on == isOn_) return;
  // State and graphic change before the handlers run, so they see the new state. A handler setting
  // the same value again returns early above.
  isOn_ = on;
  ShowState();
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowState();
}

void Toggle::OnPointerClick() {
  if (IsInteractable()) isOn(!isOn_);
}

void Toggle::Awake() {
  Selectable::Awake();
  // Brings the graphic in line with the initial state, which no setter has shown yet.
  ShowState();
}

void Toggle::ShowState() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

}  // namespace engine
