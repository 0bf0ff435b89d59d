#pragma once
// One-shot particle effects for the fighters' animation events, and the burst sprite.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"

/// Spawns copies of its effect templates: a copy with a particle system is removed after the
/// system's duration, any other copy (the burst sprite) lives its own lifetime.
class ParticlControllor : public engine::Component {
 public:
  /// Particle system templates by effect number (template names).
  std::vector<std::string> Ps;
  /// Plays effect n once.
  void SetParticle(int n);
};

/// A burst sprite that grows, fades and removes itself after 0.6 seconds.
class FadeSc : public engine::Component {
 public:
  engine::Vector3 zoom;
  engine::Color col;
  engine::Ref<engine::SpriteRenderer> spr;
  void Awake() override;
  void Update() override;
};
