/*
 * Fits cameras to the screen's shape and tints a finished picture. The first component narrows the
 * camera's viewport and leaves bars, the second keeps the viewport and enlarges the orthographic
 * view instead. Both compute their values once in Awake, so a later change of screen size is not
 * followed. The image pass is independent of them and works on raw pixel bytes.
 */
#include "ui/CameraLetterbox.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Texture.h"

using engine::Camera;
using engine::Screen;

// With the default rounding mode 0.125 becomes 12.5, then 12, and returns 0.12.
float CameraAspectComponents::RoundTo2(float v) {
  return static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0);
}

void CameraAspectComponents::Awake() {
  auto* camera = gameObject()->GetComponent<Camera>();
  float design = _sizeH / _sizeW;
  float screen = static_cast<float>(Screen::height) / static_cast<float>(Screen::width);
  if (!camera) {
    engine::Log::Warning("CameraAspectComponents: " + name() + " has no camera");
  } else if (design > screen) {  // wider than the design: bars left and right
    // On 1536 x 2048 the ratio 1.333 over 1.775 gives a width of 0.751 and an offset of 0.124,
    // rounded to 0.75 and 0.12.
    float w = screen / design;
    float x = (1 - w) * 0.5f;
    camera->rect = {RoundTo2(x), 0, RoundTo2(w), 1};
  } else if (design < screen) {  // taller than the design: bars at the top and bottom
    // On 1080 x 2400 the ratio 1.775 over 2.222 gives a height of 0.799 and an offset of 0.101,
    // rounded to 0.8 and 0.1.
    float h = design / screen;
    float y = (1 - h) * 0.5f;
    camera->rect = {0, RoundTo2(y), 1, RoundTo2(h)};
  }
  engine::Destroy(this);
}

void CameraAspectComponents::OnPreCull() {
  Camera* main = Camera::main();
  engine::RenderSystem* renderer = engine::RenderSystem::Current();
  if (!main || !renderer) return;
  engine::Rect saved = main->rect;
  // The viewport is opened to the full screen for the clear, then put back so that the picture
  // stays between the bars.
  main->rect = {0, 0, 1, 1};
  renderer->Clear(engine::Color::black());
  main->rect = saved;
}

void CameraAspectComponents2::Awake() {
  auto* camera = gameObject()->GetComponent<Camera>();
  if (!camera) {
    engine::Log::Warning("CameraAspectComponents2: " + name() + " has no camera");
    return;
  }
  camera->orthographicSize = DefaultOrthographicSize;
  float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  if (w / h < DesignRatioW / DesignRatioH) {
    camera->backgroundColor = {0, 0, 0, 0.1f};
    // On 1080 x 2400 this gives 2.222 * 640 * 0.5 = 711.1; the visible width is then 2 * 711.1 *
    // 0.45 = 640.
    camera->orthographicSize = h / w * static_cast<float>(MaxDesignWidth) * 0.5f;
  }
}

void PostEffect::OnRenderImage(const engine::Texture2D& source, engine::Texture2D& destination) {
  const auto& in = source.rawData();
  auto& out = destination.rawData();
  // Pictures of different byte counts leave the destination untouched.
  if (out.size() != in.size()) return;
  if (!monoTone) {
    out = in;
  } else {
    engine::Color tint = monoTone->color;
    // Clamping comes before the cast because a tint above 1 can exceed 255, which does not fit
    // into a byte.
    auto channel = [](float v) { return static_cast<uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 255.0f))); };
    for (size_t i = 0; i + 3 < in.size(); i += 4) {
      // Pure red (255, 0, 0) has grey 76.2 and becomes 76 in each channel under a white tint.
      // Alpha is copied unchanged.
      float grey = 0.299f * in[i] + 0.587f * in[i + 1] + 0.114f * in[i + 2];
      out[i] = channel(grey * tint.r);
      out[i + 1] = channel(grey * tint.g);
      out[i + 2] = channel(grey * tint.b);
      out[i + 3] = in[i + 3];
    }
  }
  destination.Apply();
}
