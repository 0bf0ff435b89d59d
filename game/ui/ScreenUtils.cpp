/*
 * Presents the engine's pointer and button state as touches, so callers can handle them in one
 * form, and passes on the screen density.
 */
#include "ui/ScreenUtils.h"

#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

int TouchUtils::touchCount() { return engine::Input::touchCount(); }

Touch TouchUtils::GetTouch(int index) {
  Touch t;
  if (index < 0 || index >= touchCount()) {
    engine::Log::Error("TouchUtils: no touch at index " + std::to_string(index));
    return t;
  }
  // The index is only checked: position and phase come from the mouse pointer.
  engine::Vector3 p = engine::Input::mousePosition();
  t.position = {p.x, p.y};
  t.phase = engine::Input::GetMouseButtonDown()
                ? TouchPhase::Began
                : (engine::Input::GetMouseButtonUp() ? TouchPhase::Ended : TouchPhase::Moved);
  return t;
}

float ScreenUtils::dpi() { return engine::Screen::dpi; }
