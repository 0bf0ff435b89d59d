/*
 * Emits, moves and draws particles. Update passes the frame time to Simulate, which first runs the
 * emission clock (delay, bursts, steady rate, end of the cycle) and then ages and moves the
 * particles and removes those whose life is over. Draw works out size and colour from the age at
 * that moment. Emit spawns outside the clock, whether or not the system is playing. Spawn, bounds
 * and Draw each read main.worldSpace, so changing it while particles live shifts them.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/RenderContext.h"

namespace engine {

namespace {
// Systems without a seed of their own take the next of a sequence: different from one another,
// the same in every run.
uint32_t nextDefaultSeed = 0x5EED;
}  // namespace

void ParticleSystem::Awake() {
  if (main.playOnAwake) Play();
}

void ParticleSystem::Update() {
  float dt = main.useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
  Simulate(dt);
}

void ParticleSystem::Play() {
  // Resuming a paused system that was playing keeps its clock; otherwise the cycle starts again
  // from zero, and living particles stay.
  if (paused_) {
    paused_ = false;
    if (playing_) return;
  }
  playing_ = emitting_ = true;
  time_ = 0;
  delayLeft_ = std::max(main.startDelay, 0.0f);
  rateCarry_ = 0;
  nextBurst_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = emitting_ = false;
  paused_ = false;
  if (clear) Clear();
}

void ParticleSystem::Pause() { paused_ = true; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) { Spawn(count); }

float ParticleSystem::Pick(const MinMaxCurve& c) {
  // A constant takes no random number, so turning one into a range changes the random values that
  // follow it.
  if (c.min == c.max) return c.min;
  std::uniform_real_distribution<float> d(std::min(c.min, c.max), std::max(c.min, c.max));
  return d(rng_);
}

void ParticleSystem::Spawn(int count) {
  if (!seeded_) {  // at the first emission, so that a seed set after AddComponent counts
    rng_.seed(randomSeed ? randomSeed : nextDefaultSeed++);
    seeded_ = true;
  }
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  float rot = main.worldSpace ? transform()->eulerZ() : 0;
  // In world space the transform's place and rotation are fixed into the particle at birth; in
  // local space they are applied when drawing.
  Vector3 origin = main.worldSpace ? transform()->position() : Vector3{};
  // Particles beyond the limit are dropped, not put off until there is room.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < main.maxParticles; ++i) {
    Particle p;
    float dir = (shape.direction + rot + (unit(rng_) - 0.5f) * shape.arc) * Mathf::Deg2Rad;
    Vector3 d{std::cos(dir), std::sin(dir), 0};
    // The square root spreads particles evenly over the disc: with radius 100, half of them start
    // beyond 70.7. Without it they would crowd the centre.
    float r = shape.radius * std::sqrt(unit(rng_));
    float a = unit(rng_) * 2 * Mathf::PI;
    p.position = origin + Vector3{std::cos(a) * r, std::sin(a) * r, 0};
    p.velocity = d * Pick(main.startSpeed);
    // The minimum keeps Draw from dividing the age by zero.
    p.lifetime = std::max(Pick(main.startLifetime), 1e-3f);
    p.size = Pick(main.startSize);
    p.rotation = Pick(main.startRotation);
    p.spin = Pick(overLifetime.rotationSpeed);
    p.color = main.startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float seconds) {
  if (paused_ || seconds <= 0) return;
  float dt = seconds * main.simulationSpeed;
  if (emitting_) {
    float step = dt;
    if (delayLeft_ > 0) {
      delayLeft_ -= step;
      // The part of the step after the delay goes to emission: with 0.01 left and a step of 0.03,
      // 0.02 remains.
      step = delayLeft_ < 0 ? -delayLeft_ : 0;
      if (delayLeft_ < 0) delayLeft_ = 0;
    }
    if (step > 0 && emission.enabled) {
      std::vector<ParticleBurst> bursts = emission.bursts;
      // nextBurst_ counts in order of time, so the list itself may be in any order.
      std::stable_sort(bursts.begin(), bursts.end(), [](auto& x, auto& y) { return x.time < y.time; });
      float end = time_ + step;
      // A burst fires in the step whose end passes its time. A new cycle sets nextBurst_ to 0, so
      // a burst at time 0 fires again in the step after.
      while (nextBurst_ < bursts.size() && bursts[nextBurst_].time < std::min(end, main.duration + 1e-6f))
        Spawn(bursts[nextBurst_++].count);
      rateCarry_ += emission.rateOverTime * step;
      // Only whole particles spawn and the fraction is carried over: 0.8 a step gives none at
      // first, then 1.6 spawns one and keeps 0.6.
      int n = static_cast<int>(rateCarry_);
      rateCarry_ -= static_cast<float>(n);
      Spawn(n);
      time_ = end;
      if (time_ >= main.duration) {
        if (main.loop && main.duration > 0) {
          time_ = std::fmod(time_, main.duration);
          nextBurst_ = 0;
        } else {
          time_ = main.duration;
          emitting_ = false;
        }
      }
    }
  }
  // Particles spawned in this step also age and move by the whole dt.
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity.y -= main.gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

Rect ParticleSystem::bounds() const {
  if (particles_.empty()) return {};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& p : particles_) {
    Vector3 w = main.worldSpace ? p.position : transform()->TransformPoint(p.position);
    x0 = std::min(x0, w.x - p.size / 2), x1 = std::max(x1, w.x + p.size / 2);
    y0 = std::min(y0, w.y - p.size / 2), y1 = std::max(y1, w.y + p.size / 2);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

void ParticleSystem::Draw(RenderContext& ctx) {
  if (particles_.empty()) return;
  Affine2D base = main.worldSpace ? ctx.view : ctx.LocalToOutput(transform());
  float aspect = sprite && sprite->rect().width > 0 ? sprite->rect().height / sprite->rect().width : 1;
  TextureRegion region;
  if (sprite) {
    // One region serves all particles, so it is asked for at the largest size: a startSize of 20
    // to 40 with factors 1 and 1.5 gives 60.
    float maxSize = std::max(main.startSize.min, main.startSize.max) *
                    std::max(overLifetime.startSizeFactor, overLifetime.endSizeFactor);
    float px = maxSize * base.scaleX();
    region = ctx.SpriteTexture(*sprite, px, px * aspect);
    if (!region.drawable()) return;
  }
  Color tint = Color::white();
  if (auto mat = sharedMaterial()) tint = mat->color;
  for (auto& p : particles_) {
    float t = p.age / p.lifetime;
    float size =
        p.size * (overLifetime.startSizeFactor + (overLifetime.endSizeFactor - overLifetime.startSizeFactor) * t);
    Color c = p.color * Color::Lerp(Color::white(), overLifetime.endColor, t) * tint;
    float r = p.rotation * Mathf::Deg2Rad;
    // The quad is centred on zero, so it turns about its own middle before it is moved to the
    // particle's position.
    Affine2D local{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), p.position.x, p.position.y};
    ctx.DrawQuad(region, base.After(local), Rect{-size / 2, -size * aspect / 2, size, size * aspect}, c);
  }
}

}  // namespace engine
