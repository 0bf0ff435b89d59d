#pragma once
// The headless harness for tests: one engine with a fixed step, a seed, a temporary data
// directory, captured logs and trace events, an off-screen renderer (frames are drawn only when
// a picture is asked for) and a fresh silent audio recorder.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderSystem.h"

namespace engine::testing {

/// A running engine for one test.
class Harness {
 public:
  struct Options {
    uint32_t seed = 1;
    RuntimePlatform platform = RuntimePlatform::Desktop;
    std::string systemLanguage = "en";
    /// Existing data directory to use (empty: a fresh temporary one, removed afterwards).
    std::string dataDir;
  };
  Harness();
  explicit Harness(Options options);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  /// The engine.
  [[nodiscard]] Engine& engine() { return *engine_; }
  /// The off-screen renderer (1080 x 1920).
  [[nodiscard]] RenderSystem& renderer() { return *renderer_; }
  /// Runs frames of 1/60 s.
  void Step(int frames = 1);
  /// Runs frames until the condition holds; false if it did not within maxFrames.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames = 600);
  /// Loads a scene at once.
  void Load(const std::string& scene) { engine_->LoadSceneNow(scene); }
  /// The data directory of this run.
  [[nodiscard]] const std::string& dataDir() const { return dataDir_; }

  /// Press the pointer at a world position (takes effect in the next frame).
  void Press(Vector3 world);
  /// Move the held pointer to a world position.
  void Move(Vector3 world);
  /// Release the pointer where it is.
  void Release();
  /// Press, step a frame, release, step a frame.
  void Tap(Vector3 world);
  /// Screen pixels of a world position under the main (or default) camera.
  [[nodiscard]] static Vector2 WorldToScreen(Vector3 world);

  /// Every log line so far.
  std::vector<std::pair<LogLevel, std::string>> logs;
  /// Every trace event so far.
  std::vector<nlohmann::ordered_json> trace;
  /// Whether a log line contains the text.
  [[nodiscard]] bool HasLog(const std::string& text) const;
  /// Number of log lines equal to the text.
  [[nodiscard]] int CountLog(const std::string& text) const;
  /// Trace events of a type.
  [[nodiscard]] std::vector<nlohmann::ordered_json> Events(const std::string& type) const;

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<RenderSystem> renderer_;
  std::string dataDir_;
  bool ownDir_ = false;
  int sink_ = 0;
  int listener_ = 0;
  Vector2 pointer_;
};

/// The process's time zone set for a test (TZ, as for local dates), the old one put back by the
/// destructor.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

/// A fresh temporary directory, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// An object of the interface, `size` across, in the middle of a canvas of its own.
GameObject* OnCanvas(const std::string& name, Vector2 size);

}  // namespace engine::testing
