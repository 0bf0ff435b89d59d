#pragma once
// Every scene and template of the game, registered with the engine.

namespace scenes {

/// Registers every scene builder, template and command-line switch of the game (idempotent).
void RegisterAll();

}  // namespace scenes
