#pragma once
// The drawing surface and the mapping of the portrait world onto it.
#include "engine/core/Math.h"

namespace engine {

/// How the screen is turned.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

/// Size of the window (or off-screen surface) in pixels and the requested resolution.
struct Screen {
  /// The orientation the game asks for (the game is drawn upright in portrait).
  static inline ScreenOrientation orientation = ScreenOrientation::Portrait;
  /// Width of the drawing surface in pixels.
  static inline int width = 1080;
  /// Height of the drawing surface in pixels.
  static inline int height = 1920;
  /// The last SetResolution request (the window honours it).
  static inline int requestedWidth = 0, requestedHeight = 0, requestedRefresh = 0;
  static inline bool requestedFullScreen = false;
  /// Pixels per inch the device reports (96 on the desktop).
  static inline float dpi = 96;
  /// Records a resolution request.
  static void SetResolution(int w, int h, bool fullscreen, int refresh = 0) {
    requestedWidth = w, requestedHeight = h, requestedFullScreen = fullscreen, requestedRefresh = refresh;
  }
  static void Reset() {
    orientation = ScreenOrientation::Portrait;
    width = 1080, height = 1920;
    requestedWidth = requestedHeight = requestedRefresh = 0;
    requestedFullScreen = false;
  }
};

/// The world is 1080 x 1920 units centred on the camera, letterboxed onto the screen.
struct WorldView {
  static constexpr float kWorldWidth = 1080;
  static constexpr float kWorldHeight = 1920;
  /// Pixels per world unit at the current screen size.
  [[nodiscard]] static float Scale() {
    float sx = Screen::width / kWorldWidth, sy = Screen::height / kWorldHeight;
    return sx < sy ? sx : sy;
  }
  /// Left and bottom margins of the letterbox in pixels.
  [[nodiscard]] static Vector2 Offset() {
    float s = Scale();
    return {(Screen::width - kWorldWidth * s) / 2, (Screen::height - kWorldHeight * s) / 2};
  }
};

}  // namespace engine
