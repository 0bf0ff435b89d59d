#pragma once
// Particle systems: copies of a sprite emitted with a lifetime and a velocity.
//
// A system plays on creation (main.playOnAwake): it emits its bursts and its steady rate for
// main.duration seconds (again and again when main.loop), and every particle lives its own
// lifetime. It advances in Update by the frame time (scaled, unless main.useUnscaledTime).
// Random choices come from the system's own generator (seeded by randomSeed), never from the
// game's random source, so effects never change the game's random sequence.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

/// A value chosen uniformly between min and max for each particle.
struct MinMaxCurve {
  float min = 0, max = 0;
  constexpr MinMaxCurve() = default;
  constexpr MinMaxCurve(float v) : min(v), max(v) {}
  constexpr MinMaxCurve(float lo, float hi) : min(lo), max(hi) {}
};

/// A number of particles emitted at a time after the start of each cycle.
struct ParticleBurst {
  float time = 0;
  int count = 10;
};

/// Draws and simulates particles.
class ParticleSystem : public Renderer {
 public:
  /// Timing and the initial state of each particle.
  struct MainModule {
    /// Seconds of one emission cycle.
    float duration = 1;
    /// Starts a new cycle when one ends.
    bool loop = false;
    /// Plays when the component wakes.
    bool playOnAwake = true;
    /// Seconds before the first cycle starts.
    float startDelay = 0;
    /// Seconds each particle lives.
    MinMaxCurve startLifetime{1};
    /// Speed in world units per second along the emission direction.
    MinMaxCurve startSpeed{300};
    /// Size (width and height) in world units.
    MinMaxCurve startSize{40};
    /// Rotation in degrees.
    MinMaxCurve startRotation{0};
    /// Colour at birth.
    Color startColor = Color::white();
    /// Downward acceleration in world units per second squared.
    float gravity = 0;
    /// At most this many particles live at once.
    int maxParticles = 200;
    /// Factor on the time step.
    float simulationSpeed = 1;
    /// Advance with the unscaled frame time.
    bool useUnscaledTime = false;
    /// Particles move in the world (true) or follow the transform (false).
    bool worldSpace = true;
  };
  /// How many particles are emitted.
  struct EmissionModule {
    bool enabled = true;
    /// Particles per second during a cycle.
    float rateOverTime = 0;
    /// Bursts within each cycle.
    std::vector<ParticleBurst> bursts{ParticleBurst{}};
  };
  /// Where and in which direction particles start.
  struct ShapeModule {
    /// Centre direction of emission in degrees (90: up).
    float direction = 90;
    /// Full spread around the direction in degrees (360: every direction).
    float arc = 360;
    /// Particles start within this radius of the centre.
    float radius = 0;
  };
  /// Colour and size across each particle's life (multiplied into the start values).
  struct LifetimeModule {
    Color endColor = Color{1, 1, 1, 0};
    float startSizeFactor = 1, endSizeFactor = 1;
    /// Degrees per second.
    MinMaxCurve rotationSpeed{0};
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  LifetimeModule overLifetime;
  /// The picture of each particle (null: a filled square).
  SpritePtr sprite;
  /// Seed of the system's generator, taken at the first emission; 0 takes the next of a fixed
  /// sequence (systems differ from one another, and are the same in every run).
  uint32_t randomSeed = 0;

  /// Starts (or restarts after Stop) emitting from the beginning of a cycle.
  void Play();
  /// Stops emitting; living particles fade out their lives unless clear is true.
  void Stop(bool clear = false);
  /// Freezes the simulation until Play.
  void Pause();
  /// Removes every particle.
  void Clear();
  /// Emits a number of particles at once.
  void Emit(int count);
  /// Playing: from Play (or creation) until Stop, or until a cycle that does not loop has
  /// ended and its last particle has died.
  [[nodiscard]] bool isPlaying() const { return playing_; }
  /// Stopped and no particles left.
  [[nodiscard]] bool isStopped() const { return !playing_ && particles_.empty(); }
  /// Paused by Pause.
  [[nodiscard]] bool isPaused() const { return paused_; }
  /// Particles alive.
  [[nodiscard]] int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds into the current cycle.
  [[nodiscard]] float time() const { return time_; }
  /// Advances the simulation by a time step (Update calls this with the frame time).
  void Simulate(float seconds);

  void Awake() override;
  void Update() override;
  [[nodiscard]] Rect bounds() const override;

 protected:
  void Draw(RenderContext& ctx) override;

 private:
  struct Particle {
    Vector3 position, velocity;
    float age = 0, lifetime = 1, size = 1, rotation = 0, spin = 0;
    Color color;
  };
  void Spawn(int count);
  float Pick(const MinMaxCurve& c);
  std::vector<Particle> particles_;
  std::mt19937 rng_;
  bool seeded_ = false;
  bool playing_ = false, paused_ = false, emitting_ = false;
  float time_ = 0, delayLeft_ = 0, rateCarry_ = 0;
  size_t nextBurst_ = 0;
};

}  // namespace engine
