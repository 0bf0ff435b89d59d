#pragma once
// Small builders the scene and template functions share: cameras, canvases, images, labels,
// buttons. Positions and sizes are in world units (a canvas unit is a world unit).
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace scenes {

/// The main camera at (0, 0, -10) with a background colour.
engine::Camera* MakeCamera(engine::Color background = engine::Color::black());
/// A screen-space canvas drawn at a sorting order.
engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0, engine::Transform* parent = nullptr);
/// A UI element with a rectangle centred at a position.
engine::GameObject* MakeRect(engine::Transform* parent, const std::string& name, engine::Vector2 position,
                             engine::Vector2 size);
/// A UI element stretched over its parent.
engine::GameObject* MakeStretched(engine::Transform* parent, const std::string& name);
/// A plain-colour (or sprite) image.
engine::Image* MakeImage(engine::Transform* parent, const std::string& name, engine::Vector2 position,
                         engine::Vector2 size, engine::Color color, const std::string& sprite = "");
/// A text label.
engine::Text* MakeLabel(engine::Transform* parent, const std::string& name, const std::string& text,
                        engine::Vector2 position, engine::Vector2 size, float fontSize,
                        engine::TextAlignment alignment = engine::TextAlignment::Center,
                        engine::Color color = engine::Color::white());
/// A button with a background, a tag and a caption.
engine::Button* MakeButton(engine::Transform* parent, const std::string& name, const std::string& tag,
                           const std::string& caption, engine::Vector2 position, engine::Vector2 size,
                           engine::Color color = engine::Color::FromBytes(250, 214, 120), float fontSize = 44);

}  // namespace scenes
