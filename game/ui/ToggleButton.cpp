/*
 * Mirrors an on/off state in which of two graphics is active. Init runs once, from Awake or the
 * first isOn call; after that, clicks and isOn writes both end in Show. A separate helper changes
 * a toggle silently.
 */
#include "ui/ToggleButton.h"

#include <utility>

#include "engine/core/Log.h"

// ---- ToggleButton ----

bool ToggleButton::isOn() {
  if (!isInit) Init();
  return _isOn;
}

void ToggleButton::isOn(bool on) {
  if (!isInit) Init();
  _isOn = on;
  Show();
}

void ToggleButton::Init() {
  // Set before the lookup, so a missing button is not searched for again.
  isInit = true;
  button = gameObject()->GetComponent<engine::Button>();
  engine::Button* b = button.get();
  if (!b) {
    engine::Log::Warning("ToggleButton: " + name() + " has no button");
    return;
  }
  engine::Log::Info("ToggleButton: " + b->name());
  // Taken before Show, which overwrites targetGraphic.
  if (!offGraphic) offGraphic = b->targetGraphic;
  b->onClick.Connect(this, [this] { OnClick(); });
  Show();
}

void ToggleButton::OnClick() {
  _isOn = !_isOn;
  Show();
  onValueChanged.Invoke(_isOn);
}

void ToggleButton::Show() {
  engine::Graphic* shown = (_isOn ? onGraphic : offGraphic).get();
  engine::Graphic* hidden = (_isOn ? offGraphic : onGraphic).get();
  if (engine::Button* b = button.get()) b->targetGraphic = shown;
  if (shown) shown->gameObject()->SetActive(true);
  // A graphic used for both states must stay active.
  if (hidden && hidden != shown) hidden->gameObject()->SetActive(false);
}

// ---- ToggleExtensions ----

void ToggleExtensions::SetOnWithoutEvent(engine::Toggle* toggle, bool isOn) {
  if (!toggle) return;
  std::swap(toggle->onValueChanged, emptyToggleEvent);
  toggle->isOn(isOn);
  std::swap(toggle->onValueChanged, emptyToggleEvent);
}
