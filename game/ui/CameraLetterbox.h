#pragma once
// Cameras adapted to the screen's shape, and a full-screen monotone pass.
//
// The game is laid out for a portrait screen of 640 x 1136 design pixels (the numbers are the
// defaults; a scene may set others per object).
#include <memory>

#include "engine/core/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

/// Letterboxes or pillarboxes its camera to the design shape when created, then removes itself.
/// While it exists, before the camera draws, the whole screen is cleared to black so that the
/// bars are black.
class CameraAspectComponents : public engine::Component, public engine::ICameraPreCull {
 public:
  /// Design height and width.
  float _sizeH = 1136;
  float _sizeW = 640;

  void Awake() override;
  void OnPreCull() override;

  /// Rounds to two decimal places, midpoints to the even neighbour.
  [[nodiscard]] static float RoundTo2(float v);
};

/// Widens the view of its orthographic camera on screens narrower than DesignRatioW :
/// DesignRatioH, so that exactly MaxDesignWidth world units span the screen's width.
class CameraAspectComponents2 : public engine::Component {
 public:
  /// Design height (not used by the adaptation).
  int MaxDesignHeight = 1136;
  /// World units that must fit across a narrow screen.
  int MaxDesignWidth = 640;
  float DesignRatioW = 9;
  float DesignRatioH = 16;
  /// Half the visible height in world units on screens of the design shape or wider.
  float DefaultOrthographicSize = 5;

  void Awake() override;
};

/// Draws its camera's picture once more through a monotone pass: every pixel becomes its grey
/// level (Rec. 601 luma), tinted by the colour of the `monoTone` material. Without a material
/// the picture is left as it is. UI canvases are drawn over the result.
class PostEffect : public engine::Component, public engine::ICameraImageEffect {
 public:
  std::shared_ptr<engine::Material> monoTone;

  void OnRenderImage(const engine::Texture2D& source, engine::Texture2D& destination) override;
};
