#pragma once
// Pieces the story scenes and the story's picture templates share.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace scenes {

/// The ending's two sliding layers with drifting petals, under a parent.
engine::GameObject* MakeEndingScenery(engine::Transform* parent);
/// A label that shows a system text: converted from its markup (rich) or as it is (plain).
engine::Text* KeyLabel(engine::Transform* parent, const std::string& name, const std::string& key,
                       engine::Vector2 position, engine::Vector2 size, float fontSize,
                       engine::TextAlignment alignment = engine::TextAlignment::Center,
                       engine::Color color = engine::Color::white(), bool rich = true);
/// A button named like its tag whose caption is a system text.
engine::GameObject* KeyButton(engine::Transform* parent, const std::string& tag, const std::string& key,
                              engine::Vector2 position, engine::Vector2 size);

}  // namespace scenes
