#pragma once
// Pieces the story scenes and the story's picture templates share.
#include "engine/core/GameObject.h"

namespace scenes {

/// The ending's two sliding layers with drifting petals, under a parent.
engine::GameObject* MakeEndingScenery(engine::Transform* parent);

}  // namespace scenes
