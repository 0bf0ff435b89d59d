#include "core/ParticlControllor.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

void ParticlControllor::SetParticle(int n) {
  if (n < 0 || n >= static_cast<int>(Ps.size())) {
    Log::Warning("ParticlControllor: no particle effect " + std::to_string(n));
    return;
  }
  GameObject* copy = Instantiate(Ps[n]);
  if (!copy) return;
  // A particle system goes after its duration; a copy without one (the burst sprite) keeps its
  // own lifetime and removes itself.
  if (auto* ps = copy->GetComponentInChildren<ParticleSystem>()) Destroy(copy, ps->main.duration);
}

void FadeSc::Awake() {
  spr = gameObject()->GetComponent<SpriteRenderer>();
  zoom = transform()->localScale;
  col = spr ? spr->color : Color::white();
  Destroy(gameObject(), 0.6f);
}

void FadeSc::Update() {
  zoom.x += 60;
  zoom.y += 60;
  col.a = std::max(col.a - 0.07f, 0.0f);
  transform()->localScale = zoom;
  if (spr) spr->color = col;
}
