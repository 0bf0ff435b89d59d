#pragma once
// The orthographic camera over the portrait world.
#include "engine/core/GameObject.h"
#include "engine/core/Rect.h"
#include "engine/core/Screen.h"

namespace engine {

/// An orthographic camera; the one tagged "MainCamera" (or the first) is the main camera.
class Camera : public Component {
 public:
  /// Half the visible world height in units.
  float orthographicSize = WorldView::kWorldHeight / 2;
  /// Colour the frame is cleared with.
  Color backgroundColor{0, 0, 0, 1};
  /// Drawing order among cameras.
  float depth = 0;
  /// Normalised viewport on the screen ((0, 0, 1, 1) the whole world view): the renderer draws
  /// the camera's background and the world only inside it (world-to-screen mapping unchanged).
  Rect rect{0, 0, 1, 1};

  /// The main camera, or null when the scene has none.
  [[nodiscard]] static Camera* main();
  /// Screen pixels (origin bottom left, z = distance in front of the camera) to world units.
  [[nodiscard]] Vector3 ScreenToWorldPoint(Vector3 screen) const;
  /// World units to screen pixels (z = distance in front of the camera).
  [[nodiscard]] Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The mapping without a camera object: a camera at (0, 0, -10).
  [[nodiscard]] static Vector3 DefaultScreenToWorld(Vector3 screen);
  /// World to screen without a camera object: a camera at (0, 0, -10).
  [[nodiscard]] static Vector3 DefaultWorldToScreen(Vector3 world);
  /// World to screen through the main camera, or the default one when there is none.
  [[nodiscard]] static Vector3 MainWorldToScreen(Vector3 world);
  /// Screen to world through the main camera, or the default one when there is none.
  [[nodiscard]] static Vector3 MainScreenToWorld(Vector3 screen);
  /// Pixels per world unit of this camera at the current screen size.
  [[nodiscard]] float PixelsPerUnit() const;
};

}  // namespace engine
