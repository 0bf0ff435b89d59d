#pragma once
// "EngineShowcase": one screen exercising the engine's drawing, text and UI.

namespace scenes {

/// Registers the scene "EngineShowcase".
void RegisterEngineShowcase();

}  // namespace scenes
