/*
 * Gives each test an engine that behaves the same on every run. The constructor fixes process-wide
 * state (log and trace capture, platform, language, data path, random seed, preferences, audio),
 * then builds the engine and installs the renderer on it; the destructor takes these down and
 * resets part of that state. Pointer calls turn world positions into screen pixels and feed Input,
 * and the following Step lets the engine see them. Small guards for the time zone and temporary
 * directories, and a canvas builder, stand beside it.
 */
#include "engine/testing/Harness.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Trace.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/http/Http.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::testing {

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  // Copied into a string because setenv may invalidate the pointer getenv returned. had_ tells an
  // unset TZ from an empty one, so the destructor knows whether to restore or unset.
  if (const char* tz = std::getenv("TZ")) had_ = true, old_ = tz;
  setenv("TZ", zone, 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (had_)
    setenv("TZ", old_.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  // mkdtemp writes the unique suffix into tmpl itself, so it needs a writable buffer. On failure
  // path_ stays empty and the destructor removes nothing.
  if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) {
  if (options.dataDir.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmora-harness-XXXXXX").string();
    if (char* p = ::mkdtemp(tmpl.data())) dataDir_ = p;
    // Marks the directory for removal. A directory passed in by the caller stays, so a later
    // harness can open the same data.
    ownDir_ = true;
  } else {
    dataDir_ = options.dataDir;
  }
  // VELMORA_TEST_LOG shows every line of a test on the console.
  Log::SetConsole(std::getenv("VELMORA_TEST_LOG") != nullptr);
  Log::SetConsoleLevel(LogLevel::Info);
  // Both callbacks capture this, so the destructor must unregister them before logs and trace are
  // destroyed.
  sink_ = Log::AddSink([this](LogLevel level, const std::string& text) { logs.emplace_back(level, text); });
  listener_ = Trace::AddListener([this](const nlohmann::ordered_json& e) { trace.push_back(e); });
  Application::SetPlatform(options.platform);
  Application::SetSystemLanguageTag(options.systemLanguage);
  Application::SetPersistentDataPath(dataDir_);
  Application::SetHasWindow(false);
  Application::SetInternetReachable(true);
  Application::ClearQuit();
  Screen::Reset();
  // Seeded before the engine exists, so draws made during its construction follow the seed too.
  Random::InitState(options.seed);
  PlayerPrefs::Load(dataDir_);
  Audio::UseSilent();
  engine_ = std::make_unique<Engine>();
  renderer_ = RenderSystem::CreateOffscreen(1080, 1920);
  if (renderer_) renderer_->Install(*engine_);
}

Harness::~Harness() {
  http::HttpClient::Shutdown();
  // The engine goes before the renderer that was installed on it, and while the sink is still
  // registered, so lines logged during teardown are still captured.
  engine_.reset();
  renderer_.reset();
  PlayerPrefs::Reset();
  Trace::RemoveListener(listener_);
  Trace::SetStateProvider(nullptr);
  Log::RemoveSink(sink_);
  Log::SetConsole(true);
  Log::SetConsoleLevel(LogLevel::Warning);
  if (ownDir_ && !dataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
}

void Harness::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Step(1.0f / 60.0f);
}

bool Harness::StepUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    Step();
  }
  // One last check after the final frame; with maxFrames 0 the condition is still tested once.
  return condition();
}

Vector2 Harness::WorldToScreen(Vector3 world) {
  Vector3 s = Camera::MainWorldToScreen(world);
  return {s.x, s.y};
}

void Harness::Press(Vector3 world) {
  // Kept in screen pixels, so Release lifts at this spot even if the camera has moved since.
  pointer_ = WorldToScreen(world);
  Input::FeedPointerDown(pointer_);
}

void Harness::Move(Vector3 world) {
  pointer_ = WorldToScreen(world);
  Input::FeedPointerMove(pointer_);
}

void Harness::Release() { Input::FeedPointerUp(pointer_); }

void Harness::Tap(Vector3 world) {
  Press(world);
  // The frame in between keeps press and release from landing in the same frame.
  Step();
  Release();
  Step();
}

bool Harness::HasLog(const std::string& text) const {
  for (auto& [level, line] : logs)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

int Harness::CountLog(const std::string& text) const {
  int n = 0;
  // Adds 1 per exact match: a line "ab" is counted for "ab" but not for "a", whereas HasLog
  // accepts both.
  for (auto& [level, line] : logs) n += line == text;
  return n;
}

std::vector<nlohmann::ordered_json> Harness::Events(const std::string& type) const {
  std::vector<nlohmann::ordered_json> out;
  for (auto& e : trace)
    if (e.value("type", "") == type) out.push_back(e);
  return out;
}

GameObject* OnCanvas(const std::string& name, Vector2 size) {
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* go = GameObject::Create(name, canvas->transform());
  go->AddComponent<RectTransform>()->sizeDelta = size;
  return go;
}

}  // namespace engine::testing
